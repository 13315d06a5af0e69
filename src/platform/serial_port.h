// Serial ports 1 and 2 for the modem dialer: output-only channels opened from a channel text
// such as "COM1:1200,N,8,1", raw 8N1 with no handshake, every wait bounded by real time.
//
// COM1 and COM2 name devices chosen when the program starts (by default /dev/ttyS0 and
// /dev/ttyS1); nothing of the channel text ever becomes part of a path. Opening never waits
// for carrier, a write that cannot go out within a few seconds fails, and closing waits for
// the output to drain only for a few seconds before throwing the rest away. Each line holds
// an exclusive lock on its device, so two programs never talk to one modem at once. Every
// failure throws PlatformFailure naming the device and the reason.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace bluefern {

// How long a write may wait for room, and closing for the output to drain (real time, also
// under the virtual clock of a headless run).
inline constexpr int kSerialWriteLimitMs = 3000;
inline constexpr int kSerialDrainLimitMs = 3000;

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

  // Opens "COM" port ":" speed ",N,8,1" for output: port 1 or 2, speed one of the standard
  // line speeds (300, 1200, 2400, 9600, 19200 ... 4000000). Throws PlatformFailure for any
  // other text, and when the device cannot be opened, locked or set up as asked.
  std::unique_ptr<SerialLine> OpenChannel(const std::string& channel);

 private:
  std::array<std::string, 2> devices_ = {"/dev/ttyS0", "/dev/ttyS1"};
};

}  // namespace bluefern
