/*
 * Writes to a descriptor under one deadline for the whole text: WriteWithin sets it once through
 * DeadlineIn, tries to write, and only when nothing was taken asks MsLeft how long poll may wait.
 */
#include "platform/bounded_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace bluefern {

int MsLeft(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

SteadyClock::time_point DeadlineIn(int limitMs) {
  return SteadyClock::now() + std::chrono::milliseconds(limitMs);
}

WriteOutcome WriteWithin(int fd, std::string_view bytes, int limitMs) {
  const SteadyClock::time_point deadline = DeadlineIn(limitMs);
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EPIPE) return WriteOutcome::kHungUp;
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return WriteOutcome::kFailed;
    int left = MsLeft(deadline);
    pollfd room{fd, POLLOUT, 0};
    // With no time left poll is skipped and ready is 0, the same as a poll that ran out. An
    // interrupted poll gives -1 and leaves revents at 0, so the loop tries the write again.
    int ready = left > 0 ? ::poll(&room, 1, left) : 0;
    if (ready < 0 && errno != EINTR) return WriteOutcome::kFailed;
    if (ready == 0) return WriteOutcome::kTimedOut;
    if (room.revents & (POLLERR | POLLHUP | POLLNVAL)) return WriteOutcome::kHungUp;
  }
  return WriteOutcome::kDone;
}

}  // namespace bluefern
