// Line printer 1, where printed lists and labels go. Its target is a printer device
// (/dev/lp0, /dev/usb/lp0), a file that lines are appended to (a FIFO too), or "|COMMAND", a
// command run by /bin/sh that takes the text on its standard input (the system's spooler,
// say). The target is opened, or the command started, at the first output of a print run and
// kept until Close, so that one query's output is one file append or one job.
//
// The printer port's two operations are here: one character out with the status byte back
// (SendCharacter), and one line of text ended by CR LF (WriteLine). The status byte has the
// PC printer port's layout: bit 7 not busy, 6 acknowledge, 5 out of paper, 4 selected, 3 I/O
// error, 0 time-out.
//
// Nothing here can hang: the target is opened without blocking (a FIFO that nobody reads is
// waited for), and every wait for it (room for output, a reader, a command's end) gives up
// once the target has taken nothing for the timeout, or on a stop signal: at once, or, for a
// command that has its text and is finishing, after a second's grace. A run that
// has failed so stays failed until Close, which then waits for nothing: a stalled printer
// costs one timeout, not one per character. A command runs in a process group of its own,
// with its output going to /dev/null; it has ended once its shell and every process it
// started have (CommandDescendants finds those that left the group), and when it has to be
// stopped, all of them are ended.
// Every failure throws PlatformFailure naming the target; a stop signal during a wait throws
// QuitRequested.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/command_descendants.h"

namespace bluefern {

class OwnFiles;

inline constexpr const char* kDefaultPrinterTarget = "LPT1.TXT";
inline constexpr int kDefaultPrinterTimeoutMs = 20'000;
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
// "20", "0.25" (seconds, at most three decimals, 0.001 to 3600) to milliseconds; nothing
// when the text is not one.
std::optional<int> ParseTimeoutSeconds(std::string_view text);

// What the command line says about line printer 1.
struct PrinterChoice {
  std::string target = kDefaultPrinterTarget;  // a path or "|COMMAND"
  // The user named the target: a symbolic link there is followed. The default LPT1.TXT
  // never is, nor written when it belongs to another user than the one running the program
  // or root, since anyone who may write to the folder could have put one there.
  bool named = false;
  // The byte the printer reports instead of its own (the ready test's characters are then
  // not sent); while that byte is not ready, every line sent fails.
  std::optional<int> forcedStatus;
  // How long the target may take nothing before it is a failure.
  int timeoutMs = kDefaultPrinterTimeoutMs;
};

class LinePrinter {
 public:
  enum class Kind { kParallelDevice, kUsbDevice, kFile, kCommand };

  // ownFiles, when given, are the files no output may land on (checked at every open).
  explicit LinePrinter(PrinterChoice choice = {}, const OwnFiles* ownFiles = nullptr);
  ~LinePrinter();
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;

  // Points the printer at another target (closing a run still open), as the command line says.
  void Choose(PrinterChoice choice);
  // Throws PlatformFailure when the target is a path that leads to one of the program's own
  // files; for the command line, before anything runs.
  void CheckTarget() const;

  const std::string& Target() const { return choice_.target; }
  // The kind the target's name tells; once open, what the opened file turned out to be.
  Kind TargetKind() const { return kind_; }

  // Sends c to a printer device and returns the status the port reports afterwards. Files
  // and commands get nothing (so that they hold only the printed lines) and report
  // kStatusAccepting while they take output. Throws no PlatformFailure: a target that
  // cannot be opened reports a status that is not ready.
  int SendCharacter(char c);
  // Sends text and CR LF. Throws PlatformFailure when the target fails, does not take the
  // line in time, or reports a status that is not ready.
  void WriteLine(std::string_view text);
  // Ends the print run: flushes, closes the target and waits for a command to finish. Throws
  // PlatformFailure when output is lost or the command failed, or with the run's failure
  // when only SendCharacter met it (it reports a status instead of throwing). Nothing to do
  // when no run is open; after a failure already reported, only the target is released.
  void Close();
  // Close for a failure or a quit already on its way: never throws.
  void CloseQuietly() noexcept;

 private:
  // Opens the target (starts the command) when the run has not yet done so. Returns false,
  // with the run failed and the reason in failure_, when that fails.
  bool Start();
  bool OpenPath();
  bool StartCommand();
  // Writes all of data, marking the run failed when the target does not take it.
  bool WriteAll(std::string_view data);
  // The outcome of the flush, the drain and the command's end; "" when all went well.
  std::string FinishRun();
  // Closes the target at once, ending a command's whole process group.
  void Abandon() noexcept;
  // Marks the run failed with the message; returns false.
  bool Failed(const std::string& message);
  // Throws the run's failure as reported.
  [[noreturn]] void ThrowFailure();
  // The status of the open device, or kStatusAccepting when it has none.
  int DeviceStatus(bool timedOut, bool failed);
  // True once a started command's shell, and every process it started, has ended; the
  // shell's process is left to reap.
  bool CommandEnded();
  // Waits until a command's shell has ended or the timeout has passed. Returns whether it
  // ended.
  bool AwaitCommandEnd();
  // Reaps the ended shell and returns its wait status.
  int ReapCommand();

  PrinterChoice choice_;
  const OwnFiles* ownFiles_;
  Kind kind_;
  int fd_ = -1;
  int child_ = -1;       // the running command's shell, the leader of its group; -1 none
  CommandDescendants descendants_;  // what the command started, wherever it went
  std::string pending_;  // file and command output not yet written
  std::string failure_;  // why the run failed; "" while it has not
  bool timedOut_ = false;  // the run failed because the target took nothing in time
  bool failureReported_ = false;  // failure_ has been thrown to the caller
};

}  // namespace bluefern
