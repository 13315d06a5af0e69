#include "platform/standard_output.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/failure.h"
#include "platform/stop_signals.h"

namespace bluefern {
namespace {

// A write no larger than this goes into a pipe with room for it without waiting, so the
// program waits only in poll, where a stop signal is seen.
constexpr std::size_t kChunkBytes = PIPE_BUF;

[[noreturn]] void Fail(int error) {
  throw PlatformFailure(std::string("cannot write to standard output: ") + std::strerror(error));
}

}  // namespace

std::ostream& StandardOutput() { return std::cout; }

std::ostream& ErrorOutput() { return std::cerr; }

std::size_t WriteStandardOutput(std::string_view bytes) {
  std::cout.flush();
  if (std::fflush(stdout) != 0) Fail(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    pollfd room{STDOUT_FILENO, POLLOUT, 0};
    int ready = ::poll(&room, 1, 0);
    if (ready == 0) {
      // Waiting for the reader: the only place where a stop signal cuts the output short.
      if (StopRequested()) return written;
      ready = ::poll(&room, 1, kStopCheckMs);
    }
    if (ready < 0 && errno != EINTR) Fail(errno);
    if (ready <= 0) continue;
    std::size_t want = std::min(kChunkBytes, bytes.size() - written);
    ssize_t put = ::write(STDOUT_FILENO, bytes.data() + written, want);
    if (put < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      Fail(errno);
    }
    written += static_cast<std::size_t>(put);
  }
  return written;
}

int FinishStandardOutput(int status) {
  // std::cout writes straight into stdio's buffer (it is synchronised with stdio), so the
  // flush of stdout is the one that meets a failing write and knows why.
  int error = 0;
  if (std::fflush(stdout) != 0) {
    error = errno;
  } else if (std::ferror(stdout) || std::cout.bad()) {
    error = EIO;  // an earlier write failed; its own reason is gone
  }
  // A standard output closed before the start (">&-") that nothing was written to is fine.
  if (std::fclose(stdout) != 0 && error == 0 && errno != EBADF) error = errno;
  if (error == 0) return status;
  std::cerr << "bluefern: cannot write to standard output: " << std::strerror(error) << "\n";
  return status == 0 ? 1 : status;
}

}  // namespace bluefern
