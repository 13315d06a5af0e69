/*
 * Turns the bytes a modem sends into the facts of one call. ModemLines::Take cuts them into lines,
 * ReadModemReport sorts each line into a kind with its value or a problem, and CallerId::Take
 * gathers the field reports, reading number and name through ReadCallerNumber and ReadCallerName.
 * DATE and TIME are checked when the line is read, the other values only when they are gathered.
 * An unfinished line stays in ModemLines between calls, so one object must see the bytes in the
 * order they came.
 */
#include "modem/caller_id.h"

#include <algorithm>
#include <array>

namespace bluefern {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }
bool IsPrintable(char c) {
  auto code = static_cast<unsigned char>(c);
  return code >= 32 && code < 127;
}
bool AllPrintable(std::string_view text) { return std::all_of(text.begin(), text.end(), IsPrintable); }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only text is folded to upper case, so word must be given in capitals.
bool SameWord(std::string_view text, std::string_view word) {
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) { return Upper(a) == b; });
}

// The line as a message may quote it: bytes that are no text shown as '?', and cut short.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string shown;
  for (char c : text.substr(0, kShown)) shown += IsPrintable(c) ? c : '?';
  if (text.size() > kShown) shown += "...";
  return "\"" + shown + "\"";
}

struct FieldName {
  std::string_view name;
  ReportKind kind;
};

constexpr std::array<FieldName, 6> kFieldNames = {{
    {"DATE", ReportKind::kDate},
    {"TIME", ReportKind::kTime},
    {"NMBR", ReportKind::kNumber},
    {"DDN_NMBR", ReportKind::kNumber},  // the number dialed, where the caller's is missing
    {"NAME", ReportKind::kName},
    {"MESG", ReportKind::kMessage},
}};

const FieldName* FieldNamed(std::string_view key) {
  for (const FieldName& field : kFieldNames) {
    if (SameWord(key, field.name)) return &field;
  }
  return nullptr;
}

// A field whose name starts the line but which has no '=': what a line cut short leaves.
const FieldName* FieldStarting(std::string_view line) {
  for (const FieldName& field : kFieldNames) {
    if (line.size() >= field.name.size() && SameWord(line.substr(0, field.name.size()), field.name))
      return &field;
  }
  return nullptr;
}

bool FourDigits(std::string_view value) {
  return value.size() == 4 && std::all_of(value.begin(), value.end(), IsDigitByte);
}

// Needs digits at both places, which FourDigits makes sure of first: "1231" gives 12 at 0 and 31
// at 2.
int TwoDigits(std::string_view value, std::size_t at) {
  return (value[at] - '0') * 10 + (value[at + 1] - '0');
}

// Why a DATE or TIME value is unusable, or "".
std::string DateTimeProblem(ReportKind kind, std::string_view value) {
  if (kind == ReportKind::kDate) {
    if (!FourDigits(value) || TwoDigits(value, 0) < 1 || TwoDigits(value, 0) > 12 ||
        TwoDigits(value, 2) < 1 || TwoDigits(value, 2) > 31) {
      return "DATE is " + Quoted(value) + ", not a month and day MMDD";
    }
  } else if (!FourDigits(value) || TwoDigits(value, 0) > 23 || TwoDigits(value, 2) > 59) {
    return "TIME is " + Quoted(value) + ", not hours and minutes HHMM";
  }
  return "";
}

bool IsNumberSeparator(char c) {
  return c == ' ' || c == '-' || c == '(' || c == ')' || c == '.';
}

}  // namespace

std::vector<std::string> ModemLines::Take(std::string_view bytes) {
  std::vector<std::string> lines;
  for (char c : bytes) {
    // CR LF gives one line: the CR completes it and the LF finds nothing pending, even when it
    // comes in a later call.
    if (c == '\r' || c == '\n') {
      if (!dropping_ && !pending_.empty()) lines.push_back(pending_);
      pending_.clear();
      dropping_ = false;
      continue;
    }
    if (dropping_) continue;
    pending_ += c;
    // A line of 256 bytes passes; the 257th byte puts kCutLine in its place, and what follows is
    // skipped until a CR or LF.
    if (pending_.size() > kLongestModemLine) {
      lines.emplace_back(kCutLine);
      pending_.clear();
      dropping_ = true;
    }
  }
  return lines;
}

void ModemLines::Clear() {
  pending_.clear();
  dropping_ = false;
}

ModemReport ReadModemReport(std::string_view line) {
  // Tested first, since the control byte that starts kCutLine would otherwise have it reported
  // below as bytes that are no text.
  if (line == ModemLines::kCutLine) {
    return {ReportKind::kNoise, "",
            "a line longer than " + std::to_string(kLongestModemLine) + " characters"};
  }
  std::string_view text = Trimmed(line);
  std::size_t equals = text.find('=');
  if (equals != std::string_view::npos) {
    // The first '=' splits the line, so a value may hold more of them. A line with an unknown key
    // goes on to the tests below.
    if (const FieldName* field = FieldNamed(Trimmed(text.substr(0, equals)))) {
      std::string_view value = Trimmed(text.substr(equals + 1));
      ModemReport report{field->kind, std::string(value), ""};
      if (field->kind == ReportKind::kDate || field->kind == ReportKind::kTime) {
        report.problem = DateTimeProblem(field->kind, value);
      }
      return report;
    }
  }
  // Comes after the fields, so that a NAME or NMBR with stray bytes is still reported as that
  // field and judged in CallerId::Take.
  if (!AllPrintable(text)) {
    return {ReportKind::kNoise, "", "bytes that are no text: " + Quoted(text)};
  }
  // The blank after the word is required: "RING 2" is a ring, "RINGING" is not. The size test must
  // come before text[4] is read.
  if (SameWord(text, "RING") ||
      (text.size() > 4 && SameWord(text.substr(0, 4), "RING") && IsBlank(text[4]))) {
    return {ReportKind::kRing, "", ""};
  }
  if (SameWord(text, "OK")) return {ReportKind::kOk, "", ""};
  if (SameWord(text, "ERROR")) return {ReportKind::kError, "", ""};
  if (equals == std::string_view::npos) {
    if (const FieldName* field = FieldStarting(text)) {
      return {ReportKind::kNoise, "",
              "a " + std::string(field->name) + " report cut short: " + Quoted(text)};
    }
  }
  return {ReportKind::kOther, std::string(text), ""};
}

CallerNumber ReadCallerNumber(std::string_view value) {
  value = Trimmed(value);
  if (SameWord(value, "P")) return {NumberState::kPrivate, ""};
  if (SameWord(value, "O")) return {NumberState::kUnavailable, ""};
  std::string digits;
  // "(555) 123-4567" gives "5551234567". A + counts only as the very first byte: "+1 555" gives
  // "+1555", while "1+555" and "(+1) 555" are unreadable.
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (IsDigitByte(c)) {
      digits += c;
    } else if (c == '+' && digits.empty() && i == 0) {
      digits += c;
    } else if (!IsNumberSeparator(c)) {
      return {NumberState::kUnreadable, ""};
    }
  }
  // The + is left out of the count, so it may stand before a full 20 digits. An empty value, or
  // separators alone, counts 0 and is unreadable.
  std::size_t count = std::count_if(digits.begin(), digits.end(), IsDigitByte);
  if (count == 0 || count > kMostCallerDigits) return {NumberState::kUnreadable, ""};
  return {NumberState::kNumber, digits};
}

CallerName ReadCallerName(std::string_view value) {
  value = Trimmed(value);
  // An empty name is no name at all, where an empty number is unreadable.
  if (value.empty()) return {NameState::kNone, ""};
  if (SameWord(value, "P")) return {NameState::kPrivate, ""};
  if (SameWord(value, "O")) return {NameState::kUnavailable, ""};
  if (!AllPrintable(value) || value.size() > kLongestCallerName) {
    return {NameState::kUnreadable, ""};
  }
  return {NameState::kName, std::string(value)};
}

// Problems count too: a report whose fields were all unreadable is not empty, and
// IncomingCall::Take then treats the caller as known at the next ring.
bool CallerId::Empty() const {
  return date.empty() && time.empty() && number.state == NumberState::kNone &&
         name.state == NameState::kNone && message.empty() && problems.empty();
}

void CallerId::Take(const ModemReport& report) {
  if (!report.problem.empty()) {
    problems.push_back(report.problem);
    return;
  }
  switch (report.kind) {
    case ReportKind::kDate:
      date = report.value;
      break;
    case ReportKind::kTime:
      time = report.value;
      break;
    // P and O count as read and stay. After an unreadable NMBR a DDN_NMBR may still supply the
    // number, but the problem noted for the first stays in the list.
    case ReportKind::kNumber:
      // A second number (DDN_NMBR after NMBR) never replaces one already read.
      if (number.state == NumberState::kNone || number.state == NumberState::kUnreadable) {
        number = ReadCallerNumber(report.value);
        if (number.state == NumberState::kUnreadable) {
          problems.push_back("NMBR is " + Quoted(report.value) + ", not a phone number");
        }
      }
      break;
    case ReportKind::kName:
      name = ReadCallerName(report.value);
      if (name.state == NameState::kUnreadable) {
        problems.push_back("NAME is " + Quoted(report.value) + ", not a name");
      }
      break;
    case ReportKind::kMessage:
      message = AllPrintable(report.value) ? report.value.substr(0, kLongestModemLine) : "";
      break;
    default:
      break;
  }
}

}  // namespace bluefern
