// Line printer 1, where printed lists and labels go. Its target is a printer device
// (/dev/lp0, /dev/usb/lp0), a file that lines are appended to, or "|COMMAND", a command run by
// /bin/sh that takes the text on its standard input (the system's spooler, say). The target is
// opened, or the command started, at the first output of a print run and kept until Close,
// so that one query's output is one file append or one job.
//
// The printer port's two operations are here: one character out with the status byte back
// (SendCharacter), and one line of text ended by CR LF (WriteLine). The status byte has the
// PC printer port's layout: bit 7 not busy, 6 acknowledge, 5 out of paper, 4 selected, 3 I/O
// error, 0 time-out. Devices are opened non-blocking and every write is bounded by a deadline
// in real time, so a printer that never takes its data is a failure, never a hang. Every
// failure throws PlatformFailure naming the target.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <optional>
#include <string>
#include <string_view>

namespace bluefern {

inline constexpr const char* kDefaultPrinterTarget = "LPT1.TXT";
// The status a target without a status register reports while it takes output: selected,
// not busy.
inline constexpr int kStatusAccepting = 0x90;

// The status byte read from a parallel port's LPGETSTATUS (the raw status register, whose
// acknowledge and error lines are active low), in the layout above.
int ParallelPortStatus(int raw, bool timedOut);
// The same for a USB printer, whose LPGETSTATUS answers with the printer class's status byte
// (bit 5 paper empty, 4 selected, 3 not error) and which has no busy line.
int UsbPrinterStatus(int raw, bool timedOut);
// The ready rule: busy and acknowledge do not count; ready means selected with time-out, I/O
// error, out of paper and bits 1 and 2 all clear.
bool ReadyStatus(int status);

// "0x90", "0X1f" or "144" to a status byte; nothing when the text is not one.
std::optional<int> ParseStatusByte(std::string_view text);

class LinePrinter {
 public:
  enum class Kind { kParallelDevice, kUsbDevice, kFile, kCommand };

  // target: a path or "|COMMAND". forcedStatus: the byte the printer reports instead of its
  // own (the ready test's characters are then not sent); while that byte is not ready, every
  // line sent fails. writeDeadlineMs bounds each
  // write to a device or a command.
  explicit LinePrinter(std::string target = kDefaultPrinterTarget,
                       std::optional<int> forcedStatus = std::nullopt,
                       int writeDeadlineMs = 20'000);
  ~LinePrinter();
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;

  // Points the printer at another target (closing a run still open), as the command line says.
  void Choose(std::string target, std::optional<int> forcedStatus);

  // True when the target is a file that is path itself (the same file under any name), so
  // that printing would append to it.
  bool WritesTo(const std::string& path) const;

  const std::string& Target() const { return target_; }
  Kind TargetKind() const { return kind_; }

  // Sends c to a printer device and returns the status the port reports afterwards. Files
  // and commands get nothing (so that they hold only the printed lines) and report
  // kStatusAccepting while they take output. Never throws.
  int SendCharacter(char c);
  // Sends text and CR LF. Throws PlatformFailure when the target fails, does not take the
  // line in time, or reports a status that is not ready.
  void WriteLine(std::string_view text);
  // Ends the print run: flushes, closes the target and waits for a command to finish. Throws
  // PlatformFailure when output is lost or the command failed. Nothing to do when no run is
  // open.
  void Close();
  // Close for a failure already on its way: never throws.
  void CloseQuietly() noexcept;

 private:
  // Opens the target (starts the command) when the run has not yet done so. Returns false,
  // with the reason in errno, when that fails.
  bool Start();
  // Writes all of data before the deadline; returns false with errno set (ETIMEDOUT for the
  // deadline) otherwise.
  bool WriteAll(std::string_view data);
  bool Flush();
  // The status of the open device, or kStatusAccepting when it has none.
  int DeviceStatus(bool timedOut, bool failed);
  // True once a started command has ended (reaping it).
  bool CommandEnded();
  int FinishCommand();
  [[noreturn]] void Fail(const std::string& what, int error);

  std::string target_;
  Kind kind_;
  std::optional<int> forcedStatus_;
  int writeDeadlineMs_;
  int fd_ = -1;
  int child_ = -1;       // the running command's process, -1 none
  int childStatus_ = 0;  // its wait status once it has ended
  bool childEnded_ = false;
  std::string pending_;  // file and command output not yet written
};

}  // namespace bluefern
