// Files::KeepBeside: bytes a change would drop, kept in a file of their own instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/files/files.h"

namespace bluefern {

std::string Files::KeepBeside(const std::string& path, const std::string& suffix,
                              std::span<const std::uint8_t> bytes) {
  struct stat like {};
  // What the bytes belonged to stays as private as it was.
  const mode_t mode = ::stat(path.c_str(), &like) == 0 ? (like.st_mode & 0666) : 0600;
  std::string name;
  int fd = -1;
  for (int n = 1; fd < 0; ++n) {
    name = path + suffix + (n == 1 ? "" : "." + std::to_string(n));
    Pass(Step::kCreate, name);
    // Never over a file already there, nor through a link someone put in its place.
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) ThrowSystemFailure("cannot create", name);
  }
  auto fail = [&](const char* operation) {
    const int error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    errno = error;
    ThrowSystemFailure(operation, name);
  };
  int error = 0;
  std::size_t now = GateWrite(name, bytes.size(), error);
  for (std::size_t done = 0; done < now;) {
    ssize_t put = ::write(fd, bytes.data() + done, now - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail("cannot write");
    done += static_cast<std::size_t>(put);
  }
  if (error != 0) {
    errno = error;
    fail("cannot write");
  }
  int flushError = Gate(Step::kFlush, name);
  if (flushError == 0 && ::fsync(fd) != 0) flushError = errno;
  if (flushError != 0) {
    errno = flushError;
    fail("cannot flush");
  }
  if (::close(fd) != 0 && errno != EINTR) {
    ::unlink(name.c_str());
    ThrowSystemFailure("cannot close", name);
  }
  SyncDirectoryOf(name);
  return name;
}

}  // namespace bluefern
