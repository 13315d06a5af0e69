// One incoming call as the modem's reports tell it: it starts with the first ring or the
// first caller-ID field, its caller is known once the report is complete (or plainly will not
// come), and it ends when the rings stop, or when the report of the next call comes. A pure state machine over the reports and the time
// they came, so that every way a modem tells a call can be tried without a modem.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include <cstdint>

#include "modem/caller_id.h"

namespace bluefern {

// A report whose fields are followed by no ring is complete this long after its last field.
inline constexpr std::int64_t kReportSettleMs = 1500;
// A call has stopped ringing when no ring came for this long: longer than the pause of every
// national ring cadence (4 s in North America, 4.75 s in Europe's slowest).
inline constexpr std::int64_t kRingGapMs = 8000;

// What a report or the passing time did to the call, for the caller to act on.
struct CallStep {
  bool callerKnown = false;  // the report is complete, or none will come: act on it now, once
  bool rang = false;         // a ring came
  bool ended = false;        // the call stopped ringing
};

class IncomingCall {
 public:
  // A report from the modem at nowMs (the modem's own commands' answers change nothing).
  CallStep Take(const ModemReport& report, std::int64_t nowMs);
  // The time has come to nowMs with no report.
  CallStep Tick(std::int64_t nowMs);

  // Between the call's start and its end.
  bool Active() const { return active_; }
  // The call's report so far; kept after the call ended until the next one starts.
  const CallerId& Caller() const { return caller_; }
  int Rings() const { return rings_; }
  // How long from nowMs a wait may last before Tick has something to say; -1 without a call.
  std::int64_t MsUntilDue(std::int64_t nowMs) const;

 private:
  void Start(std::int64_t nowMs);

  bool active_ = false;
  bool known_ = false;
  CallerId caller_;
  int rings_ = 0;
  int ringsSinceKnown_ = 0;
  bool fieldsSinceRing_ = false;
  std::int64_t lastFieldMs_ = 0;
  std::int64_t lastRingMs_ = 0;
};

}  // namespace bluefern
