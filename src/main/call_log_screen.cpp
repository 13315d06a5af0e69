/*
 * Turns the call log into fixed-width rows, lets the user pick one, and then asks what to do with
 * its number. Row n of the first list stands for element n - 1 of the reversed, shortened vector
 * of calls, so the two must keep the same order. Only a number that can be dialed leads to the
 * second list.
 */
#include "main/call_log_screen.h"

#include <algorithm>

#include "exchange/charset.h"
#include "platform/files/files.h"
#include "toolkit/pick_list.h"

namespace bluefern {
namespace {

constexpr std::size_t kWhoWidth = 28;
constexpr std::size_t kNumberWidth = 20;

// Pads with blanks or cuts to exactly width characters, which keeps the columns aligned however
// long a name is.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The name the log gives the caller, else what the network said instead of one.
std::string Who(const LoggedCall& call) {
  if (!call.entryName.empty()) return Cp437FromUtf8(call.entryName);
  if (call.number == "P" || call.networkName == "P") return "Private number";
  if (call.number == "O" || call.number == "-") return "Number unavailable";
  if (!call.networkName.empty() && call.networkName != "O") return Cp437FromUtf8(call.networkName);
  return "Unknown caller";
}

// Requires digits or plus signs throughout, so the markers "P", "O" and "-" fail, as does an empty
// number.
bool Dialable(const std::string& number) {
  return !number.empty() && std::all_of(number.begin(), number.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '+';
  });
}

}  // namespace

std::string CallListItem(const LoggedCall& call) {
  // "2026-12-31T21:43:03": month, day, hour and minute.
  std::string when = call.when.size() >= 16 ? call.when.substr(5, 5) + " " + call.when.substr(11, 5)
                                            : call.when;
  // A prefix test: "blocked (...), hang-up failed" becomes "blocked", while "rang" leaves the
  // column blank.
  std::string done = call.done.rfind("blocked", 0) == 0 ? "blocked" : "";
  return Padded(when, 12) + Padded(Who(call), kWhoWidth) + "  " +
         Padded(Dialable(call.number) ? call.number : "", kNumberWidth) + Padded(done, 7);
}

std::optional<CallChoice> ChooseFromCallLog(Ui& ui) {
  std::vector<LoggedCall> calls = ReadCallLog(ui.platform.FileSystem());
  std::reverse(calls.begin(), calls.end());
  // Cutting after the reversal drops the calls at the start of the log and keeps those at its end.
  if (calls.size() > kCallsListed) calls.resize(kCallsListed);
  std::vector<std::string> items;
  for (const LoggedCall& call : calls) items.push_back(CallListItem(call));
  // The placeholder is as wide as a real row: 12 + 28 + 2 + 20 + 7 = 69 characters.
  if (items.empty()) items.push_back(Padded("No calls yet", CallListItem(LoggedCall{}).size()));
  int choice = static_cast<int>(items.size());
  std::string picked;
  int status = -1;  // the list stays under the second one
  PickList(ui.platform, ui.clock, items, "Calls", choice, picked, status, 6, 6, 23);
  // The placeholder can be picked although calls has no element for it, so the empty case must
  // leave before the indexing below.
  if (status == 0 || calls.empty()) return std::nullopt;
  const LoggedCall& call = calls[static_cast<std::size_t>(choice - 1)];
  if (!Dialable(call.number)) return std::nullopt;
  const std::vector<std::string> actions = {"Dial  ", "Insert"};
  int action = static_cast<int>(actions.size());
  status = 0;
  PickList(ui.platform, ui.clock, actions, "Call", action, picked, status, 10, 40, 13);
  if (status == 0) return std::nullopt;
  return CallChoice{action == 1 ? CallChoice::Kind::kDial : CallChoice::Kind::kInsert, call.number};
}

}  // namespace bluefern
