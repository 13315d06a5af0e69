/*
 * Claims a serial device by creating a lock file that other programs can read. Take builds the
 * file's name from the device path with its links resolved, writes the process number to a scratch
 * file and hard-links that to the lock's name; an EEXIST from the link is how another holder is
 * noticed. It then reads the existing file and either throws, naming the live holder, or removes
 * it and tries once more. The returned object owns the file: its destructor unlinks it, so the
 * lock lasts as long as the object.
 */
#include "platform/devices/uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/failure.h"

namespace bluefern {
namespace {

// Two links to one device must give one lock name. A path that realpath cannot resolve is used as
// given; realpath's buffer comes from malloc, hence the free.
std::string Resolved(const std::string& device) {
  char* real = ::realpath(device.c_str(), nullptr);
  if (real == nullptr) return device;
  std::string path = real;
  std::free(real);
  return path;
}

// Up to max bytes of the file, or nothing when it cannot be read.
std::optional<std::string> ReadSmall(const std::string& path, std::size_t max) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text(max, '\0');
  ssize_t got = ::read(fd, text.data(), max);
  ::close(fd);
  if (got < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

// The holder's process number: ASCII (HDB, the usual form) or a binary int (old UUCP).
std::optional<pid_t> HolderOf(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i != std::string::npos && text[i] >= '0' && text[i] <= '9') {
    long pid = std::strtol(text.c_str() + i, nullptr, 10);
    // Zero and numbers above INT_MAX name no holder, so Take treats the file as stale. Keeping pid
    // positive matters to Alive too: kill takes 0 and negative numbers as process groups.
    if (pid > 0 && pid <= INT_MAX) return static_cast<pid_t>(pid);
    return std::nullopt;
  }
  if (text.size() == sizeof(int)) {
    int pid = 0;
    std::memcpy(&pid, text.data(), sizeof pid);
    if (pid > 0) return pid;
  }
  return std::nullopt;
}

// Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs to
// another user.
bool Alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

std::string ProgramOf(pid_t pid) {
  std::optional<std::string> name = ReadSmall("/proc/" + std::to_string(pid) + "/comm", 64);
  if (!name) return "";
  while (!name->empty() && (name->back() == '\n' || name->back() == '\0')) name->pop_back();
  return *name;
}

}  // namespace

std::string UucpLockName(const std::string& device) {
  std::string name = device.starts_with("/dev/") ? device.substr(5) : device;
  std::size_t slash = name.rfind('/');
  // Outside /dev only the last component counts: "/tmp/modem/a" gives "LCK..a".
  if (!device.starts_with("/dev/") && slash != std::string::npos) name = name.substr(slash + 1);
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "LCK.." + name;
}

std::unique_ptr<UucpLock> UucpLock::Take(const std::string& device, const std::string& directory) {
  const std::string path = directory + "/" + UucpLockName(Resolved(device));
  char content[16];
  // Process 1234 becomes six spaces, four digits and a newline: the 11 bytes that the write below
  // must report.
  std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(::getpid()));
  // Written in full under a name of its own, then linked to the lock's name: another program
  // never sees a lock file without its process number.
  const std::string scratch = directory + "/LTMP." + std::to_string(::getpid());
  // The first round may meet a stale or vanished file; the second then takes the freed name.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ::unlink(scratch.c_str());
    int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == ENOENT || errno == EACCES || errno == EROFS || errno == EPERM) return nullptr;
      ThrowSystemFailure("cannot make a lock file", scratch);
    }
    bool written = ::write(fd, content, 11) == 11;
    ::close(fd);
    if (!written) {
      ::unlink(scratch.c_str());
      ThrowSystemFailure("cannot write the lock file", scratch);
    }
    int linked = ::link(scratch.c_str(), path.c_str());
    // Saved at once, because the unlink that follows may overwrite errno.
    int linkError = errno;
    ::unlink(scratch.c_str());
    if (linked == 0) return std::unique_ptr<UucpLock>(new UucpLock(path));
    if (linkError != EEXIST) {
      errno = linkError;
      ThrowSystemFailure("cannot make the lock file", path);
    }
    std::optional<std::string> held = ReadSmall(path, 64);
    if (!held) continue;  // gone meanwhile: try again
    std::optional<pid_t> holder = HolderOf(*held);
    if (holder && Alive(*holder)) {
      if (*holder == ::getpid()) {
        throw PlatformFailure("serial port " + device + " is open already in this program (lock file " +
                              path + "); close it first");
      }
      std::string program = ProgramOf(*holder);
      throw PlatformFailure("serial port " + device + " is in use by " +
                            (program.empty() ? std::string("process ") : program + ", process ") +
                            std::to_string(*holder) + " (lock file " + path +
                            "); end that program or choose another port");
    }
    // Left by a process that has ended, or holding no process at all: stale.
    ::unlink(path.c_str());
  }
  throw PlatformFailure("serial port " + device + ": the lock file " + path +
                        " keeps coming back; another program is taking the port");
}

UucpLock::~UucpLock() { ::unlink(path_.c_str()); }

}  // namespace bluefern
