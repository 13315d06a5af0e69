// Output to a device or a pipe that may never take it (a stalled modem, a switched-off
// printer, a command that stops reading): every wait for room is bounded by a deadline on the
// real, monotonic clock, so such a peer is a failure and never a hang, and a stop signal ends
// the wait at once. The headless backend's virtual clock does not apply here: a stalled device
// fails within seconds in a test too.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <chrono>
#include <string_view>

namespace bluefern {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds from now until the deadline; 0 once it has passed.
int MsLeft(SteadyClock::time_point deadline);

// A deadline limitMs from now.
SteadyClock::time_point DeadlineIn(int limitMs);

enum class WriteOutcome {
  kDone,      // every byte was written
  kTimedOut,  // the peer took no more before the deadline
  kHungUp,    // the peer went away (a hang-up, a closed pipe)
  kFailed,    // the write failed; errno says why
  kStopped,   // a stop signal came while it waited for room
};

// Writes all of bytes to fd, which must be non-blocking, waiting for room with poll; fails
// once the peer has taken nothing for limitMs. What can be written without waiting is
// written also after a stop signal (a modem's hang-up on the way out, say).
WriteOutcome WriteWithin(int fd, std::string_view bytes, int limitMs);

}  // namespace bluefern
