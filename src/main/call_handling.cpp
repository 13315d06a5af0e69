/*
 * Takes one call through three steps in a fixed order: reload the rules, match them and perhaps
 * hang up, then write the log line. Each step catches its own PlatformFailure and adds a problem,
 * so the next step still runs. Logging comes last because its text records how the earlier steps
 * went.
 */
#include "main/call_handling.h"

#include "platform/failure.h"

namespace bluefern {

HandledCall HandleCall(Files& files, ModemListener& listener, const ModemSettings& settings,
                       BlockList& rules, std::optional<CallerEntry> entry,
                       const std::optional<Region>& from, std::int64_t nowMs) {
  HandledCall handled;
  handled.entry = std::move(entry);
  const CallerId& caller = listener.Call().Caller();
  try {
    // The assignment happens only once LoadBlockList has returned, so a throw leaves the caller's
    // earlier rules in force.
    rules = LoadBlockList(files);
  } catch (const PlatformFailure& failure) {
    handled.problems.push_back(std::string(failure.what()) + " (the rules read before are used)");
  }
  const BlockRule* rule = BlockingRule(rules, caller.number, handled.entry.has_value(), from);
  std::string done = rule ? "blocked (" + rule->text + ")" : "rang";
  if (rule) {
    // Set before the hang-up is tried, so a call whose hang-up fails still counts as blocked.
    handled.blocked = true;
    try {
      listener.Block(settings);
    } catch (const PlatformFailure& failure) {
      handled.problems.push_back(std::string(failure.what()) + " (while hanging up on a blocked call)");
      done += ", hang-up failed";
    }
  }
  handled.when = IsoTime(nowMs);
  handled.logged = LogOf(handled.when, caller, handled.entry, done);
  try {
    AppendCall(files, handled.logged);
  } catch (const PlatformFailure& failure) {
    handled.problems.push_back(std::string(failure.what()) + "; this call is not in " +
                               kCallLogName);
  }
  return handled;
}

}  // namespace bluefern
