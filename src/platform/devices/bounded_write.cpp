/*
 * Writes to a descriptor whose peer may stall, giving up on silence and not on slowness:
 * WriteWithin writes first, waits only when nothing was taken, and sets a new deadline through
 * DeadlineIn after each write that moved bytes.
 */
#include "platform/devices/bounded_write.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/stop_signals.h"

namespace bluefern {

int MsLeft(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

SteadyClock::time_point DeadlineIn(int limitMs) {
  return SteadyClock::now() + std::chrono::milliseconds(limitMs);
}

WriteOutcome WriteWithin(int fd, std::string_view bytes, int limitMs) {
  SteadyClock::time_point deadline = DeadlineIn(limitMs);
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      // With a limit of 1000 ms, a peer that takes some bytes every 900 ms does not time out,
      // however long the whole text takes.
      deadline = DeadlineIn(limitMs);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EPIPE) return WriteOutcome::kHungUp;
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return WriteOutcome::kFailed;
    if (StopRequested()) return WriteOutcome::kStopped;
    int left = MsLeft(deadline);
    // The deadline is judged here and not by poll's result, since a poll that returns 0 may only
    // have used up its slice.
    if (left == 0) return WriteOutcome::kTimedOut;
    pollfd room{fd, POLLOUT, 0};
    // In slices, so that a stop signal that came just before poll is seen soon after.
    int ready = ::poll(&room, 1, std::min(left, kStopCheckMs));
    if (ready < 0 && errno != EINTR) return WriteOutcome::kFailed;
    if (ready > 0 && (room.revents & (POLLERR | POLLHUP | POLLNVAL))) return WriteOutcome::kHungUp;
  }
  return WriteOutcome::kDone;
}

}  // namespace bluefern
