// One incoming call told by the modem's reports over time: when its caller is known (the
// report before the first ring, between rings, cut off, or none at all) and when it ends.
#include "modem/incoming_call.h"

#include <gtest/gtest.h>

namespace bluefern {
namespace {

struct Event {
  std::int64_t atMs;
  std::string line;  // empty: only the time passes (Tick)
  bool known, rang, ended;
};

void Play(const std::string& name, const std::vector<Event>& events, IncomingCall& call) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    SCOPED_TRACE(name + ", step " + std::to_string(i + 1) + " '" + e.line + "'");
    CallStep step = e.line.empty() ? call.Tick(e.atMs) : call.Take(ReadModemReport(e.line), e.atMs);
    EXPECT_EQ(step.callerKnown, e.known);
    EXPECT_EQ(step.rang, e.rang);
    EXPECT_EQ(step.ended, e.ended);
  }
}

TEST(IncomingCallTest, TheCallerIsKnownOnceTheReportIsWholeAndTheCallEndsWithTheRings) {
  struct Scenario {
    std::string name;
    std::vector<Event> events;
    std::string number;  // the call's number at the end
  };
  const Scenario scenarios[] = {
      {"between the first rings (North America)",
       {{0, "RING", false, true, false},
        {1000, "DATE = 1231", false, false, false},
        {1100, "NMBR = 7035550142", false, false, false},
        {6000, "RING", true, true, false},
        {12000, "RING", false, true, false},
        {19999, "", false, false, false},
        {20000, "", false, false, true}},
       "7035550142"},
      {"before the first ring (Europe)",
       {{0, "NMBR=442079460000", false, false, false},
        {500, "RING", true, true, false},
        {8499, "", false, false, false},
        {8500, "", false, false, true}},
       "442079460000"},
      {"no report: two rings tell it will not come",
       {{0, "RING", false, true, false}, {6000, "RING", true, true, false}},
       ""},
      {"a single ring, then nothing",
       {{0, "RING", false, true, false}, {8000, "", true, false, true}},
       ""},
      {"a report with no ring after it is whole after a moment",
       {{0, "RING", false, true, false},
        {1000, "NMBR = P", false, false, false},
        {2499, "", false, false, false},
        {2500, "", true, false, false},
        {3000, "OK", false, false, false}},
       ""},
      {"line noise and answers to commands make no call",
       {{0, "OK", false, false, false}, {10, "CONNECT", false, false, false},
        {20000, "", false, false, false}},
       ""},
  };
  for (const Scenario& s : scenarios) {
    IncomingCall call;
    Play(s.name, s.events, call);
    EXPECT_EQ(call.Caller().number.digits, s.number) << s.name;
  }
}

TEST(IncomingCallTest, TheNextCallsReportStartsANewCallAndIsActedOnAgain) {
  IncomingCall call;
  Play("two calls",
       {{0, "RING", false, true, false},
        {1000, "NMBR = 7035550142", false, false, false},
        {6000, "RING", true, true, false},
        // A field of the same report straggling in after the ring is not a new call.
        {6100, "NAME = HOPPER G", false, false, false},
        {6500, "RING", false, true, false},
        {7000, "NMBR = 2135550177", false, false, true},  // the first call ends there
        {7100, "RING", true, true, false}},
       call);
  EXPECT_EQ(call.Caller().number.digits, "2135550177");
  EXPECT_EQ(call.Rings(), 1);
  EXPECT_EQ(call.MsUntilDue(7100), kRingGapMs);
  // The caller hung up after the one ring; the next call's report comes within the gap.
  Play("a call of one ring",
       {{20000, "DATE=1231", false, false, true},
        {20100, "NMBR=8045550100", false, false, false},
        {20200, "RING", true, true, false},
        {23000, "DATE=1231", false, false, true},
        {23100, "NMBR=2025550199", false, false, false},
        {23200, "RING", true, true, false}},
       call);
  EXPECT_EQ(call.Caller().number.digits, "2025550199");
}

}  // namespace
}  // namespace bluefern
