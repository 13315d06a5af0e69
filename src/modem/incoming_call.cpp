#include "modem/incoming_call.h"

#include <algorithm>

namespace bluefern {
namespace {

bool IsField(ReportKind kind) {
  return kind == ReportKind::kDate || kind == ReportKind::kTime || kind == ReportKind::kNumber ||
         kind == ReportKind::kName || kind == ReportKind::kMessage;
}

// Whether the report already holds a field of this kind: a second one is another report.
bool Holds(const CallerId& caller, ReportKind kind) {
  switch (kind) {
    case ReportKind::kDate:
      return !caller.date.empty();
    case ReportKind::kTime:
      return !caller.time.empty();
    case ReportKind::kNumber:
      return caller.number.state != NumberState::kNone;
    case ReportKind::kName:
      return caller.name.state != NameState::kNone;
    case ReportKind::kMessage:
      return !caller.message.empty();
    default:
      return false;
  }
}

}  // namespace

void IncomingCall::Start(std::int64_t nowMs) {
  active_ = true;
  known_ = false;
  caller_ = CallerId{};
  rings_ = 0;
  ringsSinceKnown_ = 0;
  fieldsSinceRing_ = false;
  lastFieldMs_ = lastRingMs_ = nowMs;
}

CallStep IncomingCall::Take(const ModemReport& report, std::int64_t nowMs) {
  CallStep step;
  bool field = IsField(report.kind);
  if (!field && report.kind != ReportKind::kRing) return Tick(nowMs);
  // A report after the gap is a new call: the old one ends first. So is a report that comes
  // after a ring that followed the one the caller was known at (a network reports a call
  // once), and a field the known report already holds, after the ring it was known at: a
  // caller who hangs up after one ring sends no word of it, and the next call's report comes.
  if (active_ && nowMs - std::max(lastRingMs_, lastFieldMs_) >= kRingGapMs) step = Tick(nowMs);
  bool again = ringsSinceKnown_ > 0 || (!fieldsSinceRing_ && Holds(caller_, report.kind));
  if (active_ && field && known_ && again) {
    active_ = false;
    step.ended = true;
  }
  if (!active_) Start(nowMs);
  if (field) {
    // Fields that come after the caller was acted on (a second report) are not acted on again.
    if (!known_) caller_.Take(report);
    fieldsSinceRing_ = true;
    lastFieldMs_ = nowMs;
    return step;
  }
  step.rang = true;
  ++rings_;
  if (known_) ++ringsSinceKnown_;
  lastRingMs_ = nowMs;
  // The report came before this ring (between the first two, or before the first), or two
  // rings passed without one: the modem has told all it will.
  if (!known_ && (!caller_.Empty() || rings_ >= 2)) {
    known_ = true;
    step.callerKnown = true;
  }
  fieldsSinceRing_ = false;
  return step;
}

CallStep IncomingCall::Tick(std::int64_t nowMs) {
  CallStep step;
  if (!active_) return step;
  if (!known_ && fieldsSinceRing_ && nowMs - lastFieldMs_ >= kReportSettleMs) {
    known_ = true;
    step.callerKnown = true;
  }
  if (nowMs - std::max(lastRingMs_, lastFieldMs_) >= kRingGapMs) {
    if (!known_) {
      known_ = true;
      step.callerKnown = true;
    }
    active_ = false;
    step.ended = true;
  }
  return step;
}

std::int64_t IncomingCall::MsUntilDue(std::int64_t nowMs) const {
  if (!active_) return -1;
  std::int64_t due = std::max(lastRingMs_, lastFieldMs_) + kRingGapMs;
  if (!known_ && fieldsSinceRing_) due = std::min(due, lastFieldMs_ + kReportSettleMs);
  return std::max<std::int64_t>(0, due - nowMs);
}

}  // namespace bluefern
