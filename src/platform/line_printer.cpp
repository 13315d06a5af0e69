#include "platform/line_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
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

#include "platform/bounded_write.h"
#include "platform/failure.h"

extern char** environ;

namespace bluefern {
namespace {

// File and command output is handed over in blocks of this size (and at the end of the run).
constexpr std::size_t kFlushBytes = 64 * 1024;
// The status of a target that cannot take output at all: not selected, I/O error.
constexpr int kStatusFailed = 0x08;
constexpr int kStatusTimeOut = 0x01;
// How often the end of a command is looked for while it finishes its input.
constexpr int kReapPollMs = 5;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

LinePrinter::Kind KindOf(const std::string& target) {
  if (StartsWith(target, "|")) return LinePrinter::Kind::kCommand;
  std::string path = target;
  char resolved[PATH_MAX];
  if (::realpath(target.c_str(), resolved)) path = resolved;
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

LinePrinter::LinePrinter(std::string target, std::optional<int> forcedStatus, int writeDeadlineMs)
    : target_(std::move(target)),
      kind_(KindOf(target_)),
      forcedStatus_(forcedStatus),
      writeDeadlineMs_(writeDeadlineMs) {}

LinePrinter::~LinePrinter() { CloseQuietly(); }

void LinePrinter::Choose(std::string target, std::optional<int> forcedStatus) {
  CloseQuietly();
  target_ = std::move(target);
  kind_ = KindOf(target_);
  forcedStatus_ = forcedStatus;
}

bool LinePrinter::Start() {
  if (fd_ >= 0) return true;
  switch (kind_) {
    case Kind::kFile:
      fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
      return fd_ >= 0;
    case Kind::kParallelDevice:
    case Kind::kUsbDevice:
      fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      return fd_ >= 0;
    case Kind::kCommand:
      break;
  }
  IgnoreBrokenPipes();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The command gets the default action for a broken pipe back, as any shell command expects.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::string command = target_.substr(1);
  char shell[] = "/bin/sh", dashC[] = "-c";
  char* argv[] = {shell, dashC, command.data(), nullptr};
  pid_t pid = -1;
  int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  if (error != 0) {
    ::close(ends[1]);
    errno = error;
    return false;
  }
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  fd_ = ends[1];
  child_ = pid;
  childEnded_ = false;
  return true;
}

bool LinePrinter::WriteAll(std::string_view data) {
  switch (WriteWithin(fd_, data, writeDeadlineMs_)) {
    case WriteOutcome::kDone:
      return true;
    case WriteOutcome::kTimedOut:
      errno = ETIMEDOUT;
      return false;
    case WriteOutcome::kHungUp:
      errno = EPIPE;
      return false;
    case WriteOutcome::kFailed:
      return false;
  }
  return false;
}

bool LinePrinter::Flush() {
  if (pending_.empty()) return true;
  bool ok = WriteAll(pending_);
  pending_.clear();
  return ok;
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
  if (child_ < 0 || childEnded_) return true;
  int status = 0;
  pid_t got = ::waitpid(child_, &status, WNOHANG);
  if (got == child_ || (got < 0 && errno == ECHILD)) {
    childEnded_ = true;
    childStatus_ = got == child_ ? status : 0;
  }
  return childEnded_;
}

bool LinePrinter::WritesTo(const std::string& path) const {
  if (kind_ != Kind::kFile) return false;
  struct stat mine {
  }, theirs{};
  if (::stat(target_.c_str(), &mine) != 0 || ::stat(path.c_str(), &theirs) != 0) {
    // Not both there yet: the same name in the current directory is the same file to be.
    auto plain = [](std::string_view name) {
      while (StartsWith(name, "./")) name.remove_prefix(2);
      return name;
    };
    return plain(target_) == plain(path);
  }
  return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

int LinePrinter::SendCharacter(char c) {
  if (forcedStatus_) return *forcedStatus_;
  if (!Start()) return kStatusFailed;
  if (kind_ == Kind::kFile) return kStatusAccepting;
  if (kind_ == Kind::kCommand) return CommandEnded() ? kStatusFailed : kStatusAccepting;
  bool ok = WriteAll(std::string_view(&c, 1));
  bool timedOut = !ok && errno == ETIMEDOUT;
  return DeviceStatus(timedOut, !ok && !timedOut);
}

void LinePrinter::Fail(const std::string& what, int error) {
  errno = error;
  ThrowSystemFailure(what, "line printer " + target_);
}

void LinePrinter::WriteLine(std::string_view text) {
  if (forcedStatus_ && !ReadyStatus(*forcedStatus_)) {
    char status[8];
    std::snprintf(status, sizeof status, "0x%02X", *forcedStatus_);
    throw PlatformFailure("line printer " + target_ + " is not ready (status " + status + ")");
  }
  if (!Start()) Fail("cannot open", errno);
  pending_.append(text);
  pending_.append("\r\n");
  bool buffered = kind_ == Kind::kFile || kind_ == Kind::kCommand;
  if (buffered && pending_.size() < kFlushBytes) return;
  if (!Flush()) Fail("cannot write to", errno);
}

int LinePrinter::FinishCommand() {
  const SteadyClock::time_point deadline = DeadlineIn(writeDeadlineMs_);
  while (!CommandEnded()) {
    if (MsLeft(deadline) == 0) {
      // A command that neither reads nor ends would hold the program for ever.
      ::kill(child_, SIGKILL);
      int status = 0;
      ::waitpid(child_, &status, 0);
      childEnded_ = true;
      childStatus_ = status;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kReapPollMs));
  }
  child_ = -1;
  return childStatus_;
}

void LinePrinter::Close() {
  if (fd_ < 0 && child_ < 0) return;
  int error = 0;
  std::string failure;
  if (fd_ >= 0 && !Flush()) {
    error = errno;
    failure = "cannot write to";
  }
  if (kind_ == Kind::kCommand && fd_ >= 0 && failure.empty()) {
    // The command must take everything before it ends; what is left in the pipe when it
    // ends was never printed.
    const SteadyClock::time_point deadline = DeadlineIn(writeDeadlineMs_);
    int unread = 0;
    while (::ioctl(fd_, FIONREAD, &unread) == 0 && unread > 0) {
      if (CommandEnded()) {
        // It may have read the rest just before it ended: look once more.
        if (::ioctl(fd_, FIONREAD, &unread) == 0 && unread == 0) break;
        error = EPIPE;
        failure = "output not taken by";
        break;
      }
      if (MsLeft(deadline) == 0) {
        error = ETIMEDOUT;
        failure = "output not taken by";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kReapPollMs));
    }
  }
  if (fd_ >= 0 && ::close(fd_) != 0 && failure.empty()) {
    error = errno;
    failure = "cannot close";
  }
  fd_ = -1;
  pending_.clear();
  if (child_ >= 0) {
    int status = FinishCommand();
    bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!succeeded && failure.empty()) {
      char what[64];
      if (WIFSIGNALED(status)) {
        std::snprintf(what, sizeof what, "killed by signal %d", WTERMSIG(status));
      } else {
        std::snprintf(what, sizeof what, "exit status %d", WEXITSTATUS(status));
      }
      throw PlatformFailure("line printer " + target_ + " failed (" + what + ")");
    }
  }
  if (!failure.empty()) Fail(failure, error);
}

void LinePrinter::CloseQuietly() noexcept {
  try {
    Close();
  } catch (const PlatformFailure&) {
    // Already on the failure path: the run's resources are released either way.
  }
}

}  // namespace bluefern
