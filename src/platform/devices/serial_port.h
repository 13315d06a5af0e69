// Serial ports 1 and 2 for the modem dialer: output-only lines opened with checked line
// settings (port, speed, framing), raw with no handshake, every wait bounded by real time.
//
// COM1 and COM2 name devices chosen when the program starts (by default /dev/ttyS0 and
// /dev/ttyS1); nothing that a settings file holds ever becomes part of a path. Opening never waits
// for carrier, a write that cannot go out within a few seconds fails, and closing waits for
// the output to drain only for a few seconds before throwing the rest away. Each line holds
// an exclusive lock on its device, so two programs never talk to one modem at once. Every
// failure throws PlatformFailure naming the device and the reason.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bluefern {

// How long a write may wait for room, and closing for the output to drain (real time, also
// under the virtual clock of a headless run).
inline constexpr int kSerialWriteLimitMs = 3000;
inline constexpr int kSerialDrainLimitMs = 3000;

// The serial ports there are: 1 (COM1) and 2 (COM2).
inline constexpr int kSerialPortCount = 2;

// The line speeds the ports offer, in bits per second, slowest first: the standard speeds of
// termios, 50 to 4000000. The modem dialog, the reading of VMODEM.DAT and Open all go by
// this one list.
const std::vector<int>& LineSpeeds();
bool OffersLineSpeed(int bitsPerSecond);

// The framing of a line; the dialer needs only one: 8 data bits, no parity, 1 stop bit.
enum class Framing { k8N1 };

// Which port a line is opened on, at what speed and with what framing. Made only by Checked,
// so a value in hand names a port there is and a speed it offers.
class LineSettings {
 public:
  // Nothing when port is not 1 or 2, or bitsPerSecond is not one of LineSpeeds().
  static std::optional<LineSettings> Checked(int port, int bitsPerSecond,
                                             Framing framing = Framing::k8N1);

  int Port() const { return port_; }
  int BitsPerSecond() const { return bitsPerSecond_; }
  Framing LineFraming() const { return framing_; }

 private:
  LineSettings(int port, int bitsPerSecond, Framing framing)
      : port_(port), bitsPerSecond_(bitsPerSecond), framing_(framing) {}

  int port_;
  int bitsPerSecond_;
  Framing framing_;
};

// One open serial channel. Destroyed without Close (a failure on the way), it throws away
// what is still queued and closes at once.
class SerialLine {
 public:
  SerialLine(std::string device, int fd);
  ~SerialLine();
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // Sends every byte, or throws PlatformFailure when the device takes none for the write
  // time limit or reports an error, and QuitRequested when a stop signal comes while it
  // waits for the device.
  void Write(std::string_view bytes);
  // Waits up to the drain limit (or until a stop signal) for the queued output to go out,
  // discards the rest and closes the device. Idempotent.
  void Close();

 private:
  std::string device_;
  int fd_;
};

class SerialPorts {
 public:
  // The device of port 1 or 2.
  void SetDevice(int port, std::string path);
  const std::string& Device(int port) const;

  // Opens the device of the settings' port for output, raw at their speed and framing, with
  // no handshake and without waiting for carrier. Throws PlatformFailure naming the device
  // when it cannot be opened, locked or set up as asked.
  std::unique_ptr<SerialLine> Open(const LineSettings& settings);

 private:
  std::array<std::string, kSerialPortCount> devices_ = {"/dev/ttyS0", "/dev/ttyS1"};
};

}  // namespace bluefern
