// What is done with a call once its caller is known, with a screen or without one: the rules
// of BLOCKED.TXT read again (the user may change them while the program listens), a blocked
// call answered and hung up, and the call appended to CALLS.LOG.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <optional>
#include <string>
#include <vector>

#include "main/caller_lookup.h"
#include "modem/blocked_calls.h"
#include "modem/call_log.h"
#include "modem/modem_listener.h"
#include "modem/modem_settings.h"

namespace bluefern {

struct HandledCall {
  std::optional<CallerEntry> entry;   // the phone book's entry with the caller's number
  bool blocked = false;               // answered and hung up: not to be shown
  std::string when;                   // "2026-12-31T21:43:03"
  LoggedCall logged;                  // the line CALLS.LOG was given
  std::vector<std::string> problems;  // what went wrong on the way, in words, for the user
};

// Screens, logs and (for a blocked caller) hangs up the listener's call, whose caller is
// entry when the phone book has it. rules: the rules read last, kept when BLOCKED.TXT cannot
// be read now. Failures of the files or of the modem are said in problems, never thrown.
HandledCall HandleCall(Files& files, ModemListener& listener, const ModemSettings& settings,
                       BlockList& rules, std::optional<CallerEntry> entry,
                       const std::optional<Region>& from, std::int64_t nowMs);

}  // namespace bluefern
