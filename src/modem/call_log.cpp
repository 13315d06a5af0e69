/*
 * Turns a call into one line of tab-separated text and back, and appends or reads such lines in
 * CALLS.LOG. CallLogLine and ReadCallLogLine walk the same six fields in the same order, so a
 * change to one needs the same change in the other. AppendCall writes through the first;
 * ReadCallLog reads through the second and passes over empty lines.
 */
#include "modem/call_log.h"

#include "platform/files/link_trust.h"

namespace bluefern {
namespace {

constexpr char kSeparator = '\t';

std::string Clean(const std::string& field) {
  std::string clean = field;
  for (char& c : clean) {
    // Where char is signed, bytes above 127 are negative and would count as control bytes; the
    // cast keeps them as they are. Tab, CR and LF all fall below 32.
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  }
  return clean;
}

}  // namespace

std::string ReportedNumber(const CallerNumber& number) {
  switch (number.state) {
    case NumberState::kNumber:
      return number.digits;
    case NumberState::kPrivate:
      return "P";
    case NumberState::kUnavailable:
      return "O";
    case NumberState::kUnreadable:
      return "?";
    case NumberState::kNone:
      break;
  }
  return "-";
}

std::string ReportedName(const CallerName& name) {
  switch (name.state) {
    case NameState::kName:
      return name.text;
    case NameState::kPrivate:
      return "P";
    case NameState::kUnavailable:
      return "O";
    case NameState::kUnreadable:
      return "?";
    case NameState::kNone:
      break;
  }
  return "";
}

std::string CallLogLine(const LoggedCall& call) {
  std::string line;
  for (const std::string* field : {&call.when, &call.number, &call.networkName, &call.entryName,
                                   &call.done, &call.problems}) {
    // The test on the pointer gives the number its tab even when the time is empty; without it the
    // fields would move one place forward.
    if (!line.empty() || field != &call.when) line += kSeparator;
    line += Clean(*field);
  }
  return line;
}

LoggedCall ReadCallLogLine(const std::string& line) {
  LoggedCall call;
  std::string* fields[] = {&call.when,      &call.number, &call.networkName,
                           &call.entryName, &call.done,   &call.problems};
  std::size_t start = 0;
  for (std::string* field : fields) {
    std::size_t end = line.find(kSeparator, start);
    *field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // With fewer than five tabs the fields left over keep their empty strings.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return call;
}

void AppendCall(Files& files, const LoggedCall& call) {
  RefuseForeignLinks(kCallLogName);
  files.AppendText(kCallLogName, CallLogLine(call) + "\n");
}

std::vector<LoggedCall> ReadCallLog(Files& files) {
  RefuseForeignLinks(kCallLogName);
  std::vector<LoggedCall> calls;
  if (!files.IsFileOrFail(kCallLogName)) return calls;
  for (const std::string& line : files.ReadLines(kCallLogName)) {
    if (!line.empty()) calls.push_back(ReadCallLogLine(line));
  }
  return calls;
}

}  // namespace bluefern
