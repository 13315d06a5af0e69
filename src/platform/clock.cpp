/*
 * Counts local calendar time in milliseconds and derives dates and timer ticks from it by integer
 * arithmetic. The system clock builds that count from the local time fields through CivilToMs; the
 * virtual one holds it and moves it only in Pass. ParseCivil sends a date through CivilToMs and
 * back to test it. The tick functions use the part since midnight, so their count restarts daily.
 */
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace bluefern {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// The PC timer: its input clock in Hz and the divisor that makes its tick.
constexpr std::int64_t kTimerHz = 1193182;
constexpr std::int64_t kTimerDivisor = 65536;

std::int64_t MsOfDay(std::int64_t civilMs) {
  return ((civilMs % kMsPerDay) + kMsPerDay) % kMsPerDay;
}

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // The year is counted from March, which puts the leap day at its end; January and February
  // belong to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year: z = 0 gives doy 306 of year 1969
// and mp 10, thus 1970-01-01.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Follows local time, so NowMs can run backwards, as when summer time ends.
class SystemClock : public Clock {
 public:
  std::int64_t NowMs() override {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    return CivilToMs({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec, ms});
  }
  void Pass(std::int64_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  bool IsVirtual() const override { return false; }
};

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(std::int64_t startMs) : now_(startMs) {}
  std::int64_t NowMs() override { return now_; }
  void Pass(std::int64_t ms) override {
    if (ms > 0) now_ += ms;
  }
  bool IsVirtual() const override { return true; }

 private:
  std::int64_t now_;
};

}  // namespace

std::int64_t CivilToMs(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kMsPerDay +
         ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL + t.millisecond;
}

CivilTime MsToCivil(std::int64_t ms) {
  // Rounds down rather than toward zero, so that rest is never negative: -1 gives day -1 and
  // 23:59:59.999.
  std::int64_t days = ms >= 0 ? ms / kMsPerDay : (ms - kMsPerDay + 1) / kMsPerDay;
  std::int64_t rest = ms - days * kMsPerDay;
  CivilTime t{};
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3'600'000);
  t.minute = static_cast<int>(rest / 60'000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.millisecond = static_cast<int>(rest % 1000);
  return t;
}

std::optional<std::int64_t> ParseCivil(const std::string& text) {
  CivilTime t{};
  char tail = 0;
  // tail catches what a short field leaves over: "2024-1-05 10:20:30x" has 19 characters but
  // converts 7 items.
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month,
                                       &t.day, &t.hour, &t.minute, &t.second, &tail) != 6) {
    return std::nullopt;
  }
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 || t.second > 59 ||
      t.hour < 0 || t.minute < 0 || t.second < 0) {
    return std::nullopt;
  }
  // The day has no upper limit above; April 31 comes back as May 1 and is refused below.
  std::int64_t ms = CivilToMs(t);
  CivilTime back = MsToCivil(ms);
  if (back.day != t.day || back.month != t.month) return std::nullopt;  // e.g. 02-30
  return ms;
}

std::int64_t TicksSinceMidnight(std::int64_t civilMs) {
  return MsOfDay(civilMs) * kTimerHz / (kTimerDivisor * 1000);
}

// At midnight this gives 55: tick 1 falls at about 54.93 ms, and rounding down would wake the
// caller while the count is still 0.
std::int64_t MsToNextTick(std::int64_t civilMs) {
  std::int64_t msOfDay = MsOfDay(civilMs);
  std::int64_t nextTick = TicksSinceMidnight(civilMs) + 1;
  // The first whole millisecond at or after the boundary; past the day's end, midnight.
  std::int64_t boundaryMs =
      std::min((nextTick * kTimerDivisor * 1000 + kTimerHz - 1) / kTimerHz, kMsPerDay);
  return std::max<std::int64_t>(boundaryMs - msOfDay, 1);
}

// At 990 ms past midnight the next tick is 54 ms away but the second changes in 10, so 10 it is.
std::int64_t MsToNextTimeChange(std::int64_t civilMs) {
  return std::min(MsToNextTick(civilMs), 1000 - MsOfDay(civilMs) % 1000);
}

std::unique_ptr<Clock> MakeSystemClock() { return std::make_unique<SystemClock>(); }
std::unique_ptr<Clock> MakeVirtualClock(std::int64_t startMs) {
  return std::make_unique<VirtualClock>(startMs);
}

}  // namespace bluefern
