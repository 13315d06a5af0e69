// Time of day for the program: a real clock that follows the machine's local time, and a
// virtual clock for headless runs that moves only when told to, so that a run is the same
// every time.
//
// Times are "civil milliseconds": local calendar time counted as if every day had 86 400 s,
// from 1970-01-01 00:00:00. That keeps date arithmetic exact and free of time zones.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace bluefern {

struct CivilTime {
  int year, month, day;      // month 1..12, day 1..31
  int hour, minute, second;  // 24-hour clock
  int millisecond;
};

std::int64_t CivilToMs(const CivilTime& t);
CivilTime MsToCivil(std::int64_t ms);
// Parses "YYYY-MM-DD HH:MM:SS"; nothing when the text is not such a valid local time.
std::optional<std::int64_t> ParseCivil(const std::string& text);

// Ticks of the PC timer since midnight: 1193182 / 65536 (about 18.2) per second.
std::int64_t TicksSinceMidnight(std::int64_t civilMs);
// Milliseconds from civilMs to the first millisecond whose tick count differs (midnight, where
// the count starts again, included); at least 1.
std::int64_t MsToNextTick(std::int64_t civilMs);
// Milliseconds from civilMs to the next change of the tick count or of the second, whichever
// comes first: the longest a wait for input may sleep without leaving the cursor's blink or
// the running clock behind.
std::int64_t MsToNextTimeChange(std::int64_t civilMs);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowMs() = 0;
  // Lets ms milliseconds pass: the virtual clock jumps, the real clock sleeps.
  virtual void Pass(std::int64_t ms) = 0;
  virtual bool IsVirtual() const = 0;
};

std::unique_ptr<Clock> MakeSystemClock();
std::unique_ptr<Clock> MakeVirtualClock(std::int64_t startMs);

}  // namespace bluefern
