#include "platform/devices/line_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/devices/bounded_write.h"
#include "platform/failure.h"
#include "platform/files/link_trust.h"
#include "platform/files/own_files.h"
#include "platform/stop_signals.h"

extern char** environ;

namespace bluefern {
namespace {

// File and command output is handed over in blocks of this size (and at the end of the run).
constexpr std::size_t kFlushBytes = 64 * 1024;
// The status of a target that cannot take output at all: not selected, I/O error.
constexpr int kStatusFailed = 0x08;
constexpr int kStatusTimeOut = 0x01;
// How often a wait looks again for a reader of a FIFO, a pipe's emptying or a command's end.
constexpr int kLookAgainMs = 5;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The kind the name tells, before the target is opened.
LinePrinter::Kind KindOf(const std::string& target) {
  if (StartsWith(target, "|")) return LinePrinter::Kind::kCommand;
  const std::string path = RealPath(target);
  if (StartsWith(path, "/dev/usb/lp")) return LinePrinter::Kind::kUsbDevice;
  struct stat info {};
  bool found = ::stat(path.c_str(), &info) == 0;
  // A file is a file wherever it is: /dev/shm holds files too.
  if (found && S_ISREG(info.st_mode)) return LinePrinter::Kind::kFile;
  if ((found && S_ISCHR(info.st_mode)) || StartsWith(path, "/dev/")) {
    return LinePrinter::Kind::kParallelDevice;
  }
  return LinePrinter::Kind::kFile;
}

// A command that stops reading must show as a failed write (EPIPE), not end the program.
void IgnoreBrokenPipes() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool IsFifo(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

std::string Seconds(int ms) {
  char text[32];
  if (ms % 1000 == 0) {
    std::snprintf(text, sizeof text, "%d s", ms / 1000);
  } else {
    std::snprintf(text, sizeof text, "%.3g s", ms / 1000.0);
  }
  return text;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kLookAgainMs)); }

// Once a stop signal has come, a command still at work gets this long to finish (a spooler
// handing its job on) before it is stopped.
constexpr int kStopGraceMs = 1000;

class StopGrace {
 public:
  // True once a stop signal has come and the grace since has run out.
  bool Over() {
    if (!StopRequested()) return false;
    if (!started_) {
      started_ = true;
      end_ = DeadlineIn(kStopGraceMs);
    }
    return MsLeft(end_) == 0;
  }

 private:
  bool started_ = false;
  SteadyClock::time_point end_;
};

}  // namespace

int ParallelPortStatus(int raw, bool timedOut) {
  return ((raw & 0xF8) ^ 0x48) | (timedOut ? kStatusTimeOut : 0);
}

int UsbPrinterStatus(int raw, bool timedOut) {
  return (((raw & 0x38) ^ 0x08) | 0x80) | (timedOut ? kStatusTimeOut : 0);
}

bool ReadyStatus(int status) { return ((status | 0x80) & ~0x40 & 0xFF) == 0x90; }

std::optional<int> ParseStatusByte(std::string_view text) {
  int base = 10;
  if (StartsWith(text, "0x") || StartsWith(text, "0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  if (value > 0xFF) return std::nullopt;
  return value;
}

std::optional<int> ParseTimeoutSeconds(std::string_view text) {
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (whole.empty() || whole.size() > 4 || fraction.size() > 3) return std::nullopt;
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  int ms = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  ms *= 1000;
  int scale = 100;
  for (char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    ms += (c - '0') * scale;
    scale /= 10;
  }
  if (ms < 1 || ms > 3'600'000) return std::nullopt;
  return ms;
}

LinePrinter::LinePrinter(PrinterChoice choice, const OwnFiles* ownFiles)
    : choice_(std::move(choice)), ownFiles_(ownFiles), kind_(KindOf(choice_.target)) {}

LinePrinter::~LinePrinter() { CloseQuietly(); }

void LinePrinter::Choose(PrinterChoice choice) {
  CloseQuietly();
  choice_ = std::move(choice);
  kind_ = KindOf(choice_.target);
}

void LinePrinter::CheckTarget() const {
  if (kind_ == Kind::kCommand || !ownFiles_) return;
  ownFiles_->RefusePath(choice_.target, "line printer " + choice_.target,
                        "printed lines would spoil it: print to another file");
}

bool LinePrinter::Failed(const std::string& message) {
  if (failure_.empty()) failure_ = message;
  return false;
}

bool LinePrinter::Start() {
  if (!failure_.empty()) return false;
  if (fd_ >= 0) return true;
  return kind_ == Kind::kCommand ? StartCommand() : OpenPath();
}

bool LinePrinter::OpenPath() {
  const std::string& path = choice_.target;
  const std::string what = "line printer " + path;
  try {
    CheckTarget();
  } catch (const PlatformFailure& failure) {
    return Failed(failure.what());
  }
  // Never blocking: a FIFO without a reader fails the open (ENXIO) instead of waiting for
  // ever, and is waited for below; a device's writes are bounded by the timeout.
  int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (!choice_.named) flags |= O_NOFOLLOW;
  // Files are made and appended to; device names (a printer not plugged in) are not made.
  if (kind_ == Kind::kFile) flags |= O_APPEND | O_CREAT;
  SteadyClock::time_point deadline = DeadlineIn(choice_.timeoutMs);
  for (;;) {
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ >= 0) break;
    if (errno == EINTR) continue;
    // ELOOP as a rule; in a sticky folder the kernel may say EACCES instead.
    if (!choice_.named && IsSymbolicLink(path)) {
      return Failed(what +
                    " is a symbolic link, and the default printer file is never "
                    "followed through one: remove it, or name the target with --lpt1");
    }
    if (errno != ENXIO || !IsFifo(path)) {
      return Failed(what + ": cannot open: " + std::strerror(errno));
    }
    if (StopRequested()) {
      Failed(what + ": stopped waiting for a reader");
      failureReported_ = true;  // the stop is what the caller hears of
      throw QuitRequested{};
    }
    if (MsLeft(deadline) == 0) {
      timedOut_ = true;
      return Failed(what + " is a FIFO that no program read within " + Seconds(choice_.timeoutMs) +
                    ": start its reader first");
    }
    Pause();
  }
  struct stat info {};
  ::fstat(fd_, &info);
  // Anyone who may write to the folder could have made it, to be sent what this user prints
  // (or to have root append to a file of theirs); a target named with --lpt1 is the user's
  // own choice.
  if (!choice_.named && !TrustedOwner(info.st_uid)) {
    ::close(fd_);
    fd_ = -1;
    return Failed(what + " belongs to " + OwnerName(info.st_uid) +
                  ", not to you or root, and the default printer file is never written then: "
                  "remove it, or name the target with --lpt1");
  }
  try {
    if (ownFiles_) {
      ownFiles_->RefuseOpened(fd_, what, "printed lines would spoil it: print to another file");
    }
  } catch (const PlatformFailure& failure) {
    ::close(fd_);
    fd_ = -1;
    return Failed(failure.what());
  }
  if (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)) {
    // A file under /dev (a RAM disk's, say) is still only appended to.
    if (kind_ != Kind::kFile) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_APPEND);
    kind_ = Kind::kFile;
  } else if (S_ISCHR(info.st_mode)) {
    if (kind_ == Kind::kFile) kind_ = KindOf(RealPath(path));
  } else {
    ::close(fd_);
    fd_ = -1;
    return Failed(what + " is neither a file nor a character device: print to another target");
  }
  return true;
}

bool LinePrinter::StartCommand() {
  IgnoreBrokenPipes();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return Failed("line printer " + choice_.target +
                  ": cannot make a pipe: " + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // Its output is not the program's: a command that chatters (or never stops) must not fill
  // whatever the program's standard output was sent to. Its errors still reach the user.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The command gets the default action for a broken pipe back, as any shell command expects,
  // and a process group of its own, so that everything it starts can be ended with it.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::string command = choice_.target.substr(1);
  char shell[] = "/bin/sh", dashC[] = "-c";
  char* argv[] = {shell, dashC, command.data(), nullptr};
  pid_t pid = -1;
  descendants_.Begin();
  int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  if (error != 0) {
    descendants_.Finish();
    ::close(ends[1]);
    return Failed("line printer " + choice_.target +
                  ": cannot start /bin/sh: " + std::strerror(error));
  }
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  fd_ = ends[1];
  child_ = pid;
  return true;
}

bool LinePrinter::WriteAll(std::string_view data) {
  const std::string what = "line printer " + choice_.target;
  switch (WriteWithin(fd_, data, choice_.timeoutMs)) {
    case WriteOutcome::kDone:
      return true;
    case WriteOutcome::kTimedOut:
      timedOut_ = true;
      return Failed(what + " took nothing for " + Seconds(choice_.timeoutMs));
    case WriteOutcome::kHungUp:
      return Failed(what + " went away: " + std::strerror(EPIPE));
    case WriteOutcome::kFailed:
      return Failed("cannot write to " + what + ": " + std::strerror(errno));
    case WriteOutcome::kStopped:
      Failed(what + ": stopped waiting for it to take output");
      failureReported_ = true;  // the stop is what the caller hears of
      throw QuitRequested{};
  }
  return false;
}

int LinePrinter::DeviceStatus(bool timedOut, bool failed) {
  int raw = 0;
  if (::ioctl(fd_, LPGETSTATUS, &raw) != 0) {
    // No status register to read: the device reports what the write itself showed.
    if (timedOut || failed) return kStatusFailed | (timedOut ? kStatusTimeOut : 0);
    return kStatusAccepting;
  }
  int status = kind_ == Kind::kUsbDevice ? UsbPrinterStatus(raw, timedOut)
                                         : ParallelPortStatus(raw, timedOut);
  return failed ? status | kStatusFailed : status;
}

bool LinePrinter::CommandEnded() {
  if (child_ < 0) return true;
  siginfo_t info{};
  // WNOWAIT: the ended shell stays a zombie, so its process group number cannot be given to
  // another process before the group has been dealt with.
  if (::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno == ECHILD;
  }
  // A process the command started outside its group (through setsid) may still be at work.
  return info.si_pid == child_ && descendants_.AllEnded(child_);
}

bool LinePrinter::AwaitCommandEnd() {
  const SteadyClock::time_point deadline = DeadlineIn(choice_.timeoutMs);
  StopGrace grace;
  while (!CommandEnded()) {
    if (grace.Over()) {
      Abandon();
      throw QuitRequested{};
    }
    if (MsLeft(deadline) == 0) return false;
    Pause();
  }
  return true;
}

int LinePrinter::ReapCommand() {
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  descendants_.Finish();
  return status;
}

int LinePrinter::SendCharacter(char c) {
  if (choice_.forcedStatus) return *choice_.forcedStatus;
  if (!Start()) return kStatusFailed | (timedOut_ ? kStatusTimeOut : 0);
  if (kind_ == Kind::kFile) return kStatusAccepting;
  if (kind_ == Kind::kCommand) return CommandEnded() ? kStatusFailed : kStatusAccepting;
  bool ok = WriteAll(std::string_view(&c, 1));
  return DeviceStatus(!ok && timedOut_, !ok && !timedOut_);
}

void LinePrinter::WriteLine(std::string_view text) {
  if (choice_.forcedStatus && !ReadyStatus(*choice_.forcedStatus)) {
    char status[8];
    std::snprintf(status, sizeof status, "0x%02X", *choice_.forcedStatus);
    throw PlatformFailure("line printer " + choice_.target + " is not ready (status " + status +
                          ")");
  }
  if (!Start()) ThrowFailure();
  pending_.append(text);
  pending_.append("\r\n");
  bool buffered = kind_ == Kind::kFile || kind_ == Kind::kCommand;
  if (buffered && pending_.size() < kFlushBytes) return;
  std::string data = std::move(pending_);
  pending_.clear();
  if (!WriteAll(data)) ThrowFailure();
}

void LinePrinter::ThrowFailure() {
  failureReported_ = true;
  throw PlatformFailure(failure_);
}

std::string LinePrinter::FinishRun() {
  const std::string what = "line printer " + choice_.target;
  std::string data = std::move(pending_);
  pending_.clear();
  if (!data.empty() && !WriteAll(data)) {
    Abandon();
    return failure_;
  }
  if (kind_ == Kind::kCommand) {
    // The command must take everything before it ends; what is left in the pipe when it
    // ends was never printed. It may take its time, as long as it keeps taking.
    SteadyClock::time_point deadline = DeadlineIn(choice_.timeoutMs);
    StopGrace grace;
    int unread = 0, before = -1;
    while (::ioctl(fd_, FIONREAD, &unread) == 0 && unread > 0) {
      if (unread != before) deadline = DeadlineIn(choice_.timeoutMs);
      before = unread;
      if (CommandEnded()) {
        // It may have read the rest just before it ended: look once more.
        if (::ioctl(fd_, FIONREAD, &unread) == 0 && unread == 0) break;
        Abandon();
        return what + " ended before it took all the output (" + std::to_string(unread) +
               " bytes left)";
      }
      if (grace.Over()) {
        Abandon();
        throw QuitRequested{};
      }
      if (MsLeft(deadline) == 0) {
        Abandon();
        return what + " took nothing for " + Seconds(choice_.timeoutMs) + "; stopped it";
      }
      Pause();
    }
  }
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    std::string failure = "cannot close " + what + ": " + std::strerror(errno);
    Abandon();
    return failure;
  }
  if (child_ < 0) return "";
  if (!AwaitCommandEnd()) {
    Abandon();
    return what + " did not end within " + Seconds(choice_.timeoutMs) +
           " of taking its output; stopped it";
  }
  int status = ReapCommand();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  char how[64];
  if (WIFSIGNALED(status)) {
    std::snprintf(how, sizeof how, "killed by signal %d", WTERMSIG(status));
  } else {
    std::snprintf(how, sizeof how, "exit status %d", WEXITSTATUS(status));
  }
  return what + " failed (" + how + ")";
}

void LinePrinter::Abandon() noexcept {
  pending_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_ < 0) return;
  // The shell is not reaped yet (at most a zombie), so its group is still the command's. The
  // shell itself too, in case the command moved it to a group of its own.
  ::kill(-child_, SIGKILL);
  ::kill(child_, SIGKILL);
  // Reaped first: what the shell started outside its group comes to the program only once
  // the shell has died, and would be missed by a look made a moment before.
  const pid_t shell = child_;
  while (::waitpid(shell, nullptr, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  descendants_.EndAll(shell);
  descendants_.Finish();
}

void LinePrinter::Close() {
  // A failure that only the ready test met (a target that could not be opened, a device
  // that failed a write) has skipped the entries without a word: it is reported now, so
  // that a query that printed nothing is not taken for one that printed.
  std::string failure = failureReported_ ? "" : failure_;
  failureReported_ = false;
  if (fd_ < 0 && child_ < 0) {
    failure_.clear();
    timedOut_ = false;
    if (!failure.empty()) throw PlatformFailure(failure);
    return;
  }
  if (failure_.empty()) {
    try {
      failure = FinishRun();
    } catch (const QuitRequested&) {
      Abandon();
      failure_.clear();
      timedOut_ = false;
      throw;
    }
  } else {
    // The run has failed already: the target is given up at once, without another wait.
    Abandon();
  }
  failure_.clear();
  timedOut_ = false;
  if (!failure.empty()) throw PlatformFailure(failure);
}

void LinePrinter::CloseQuietly() noexcept {
  try {
    Close();
  } catch (...) {
    // Already on the failure or quit path: the run's resources are released either way.
  }
}

}  // namespace bluefern
