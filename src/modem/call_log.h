// CALLS.LOG beside the phone book: every incoming call, one line a call, appended as it is
// known, so that two programs writing at once never spoil each other's lines. A line holds
// six fields separated by tabs: the date and time (ISO 8601, local), the number as the network
// reported it ("P" private, "O" unavailable, "-" none, "?" unreadable), the network's name,
// the entry's name (its first and last name) when the number is the phone book's, what was
// done ("rang", "blocked" and the rule) and what the modem sent that could not be read.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include <string>
#include <vector>

#include "modem/caller_id.h"
#include "platform/files/files.h"

namespace bluefern {

inline constexpr const char* kCallLogName = "CALLS.LOG";

struct LoggedCall {
  std::string when;         // "2026-12-31T21:43:03"
  std::string number;       // as reported, or P, O, -, ?
  std::string networkName;  // the network's name, or P, O, or empty
  std::string entryName;    // the phone book's name for the number, or empty
  std::string done;         // "rang", "blocked (rule)"
  std::string problems;     // what could not be read, or empty
};

// The log's fields for a call's report.
std::string ReportedNumber(const CallerNumber& number);
std::string ReportedName(const CallerName& name);

// The call as one line of the log, without its end of line: tabs and control bytes of the
// fields are blanks there, so that a field never spills into the next or the next line.
std::string CallLogLine(const LoggedCall& call);
// The fields of one line of the log; missing ones empty.
LoggedCall ReadCallLogLine(const std::string& line);

// Appends the call's line to CALLS.LOG (made when missing). Throws PlatformFailure when it
// cannot be written whole, or is another user's link.
void AppendCall(Files& files, const LoggedCall& call);

// Every call of the log, oldest first; none while there is no log.
std::vector<LoggedCall> ReadCallLog(Files& files);

}  // namespace bluefern
