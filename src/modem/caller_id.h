// What a modem says about an incoming call: its lines split from the bytes it sends, and each
// line read as a ring, one field of the caller-ID report (DATE, TIME, NMBR, NAME, MESG, with
// or without blanks around '='), a command's answer, or noise. Pure functions of what came
// in: the modem's bytes are outside input, so every value is checked before anything shows,
// logs or matches it, and a value that cannot be trusted is marked so rather than guessed.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include <string>
#include <string_view>
#include <vector>

namespace bluefern {

// The longest line a modem sends that is taken as one; a longer run of bytes without an end
// of line is noise (a line cut short, a modem at the wrong speed).
inline constexpr std::size_t kLongestModemLine = 256;
// The most digits a reported number holds: E.164 allows 15, and a national prefix or a
// network's own digits may come in front.
inline constexpr std::size_t kMostCallerDigits = 20;
// The most characters of a network's name for the caller (15 in North America, more in
// Europe's reports).
inline constexpr std::size_t kLongestCallerName = 40;

// Splits the modem's bytes into lines at CR or LF; empty lines are dropped.
class ModemLines {
 public:
  // The lines completed by bytes (with what earlier calls left unfinished in front). A line
  // that grows past kLongestModemLine is given as one line of noise (MarkedCut) at once and
  // the rest of it, up to the next end of line, is dropped.
  std::vector<std::string> Take(std::string_view bytes);
  // What the modem sent that no end of line has completed yet.
  const std::string& Pending() const { return pending_; }
  void Clear();

  // The line Take gives in place of one that was too long.
  static constexpr std::string_view kCutLine = "\x01(line too long)";

 private:
  std::string pending_;
  bool dropping_ = false;
};

enum class ReportKind {
  kRing,     // RING (also "RING 2", as some modems count)
  kDate,     // DATE: MMDD
  kTime,     // TIME: HHMM
  kNumber,   // NMBR (DDN_NMBR): the caller's number, P or O
  kName,     // NAME: the network's name for the caller, P or O
  kMessage,  // MESG: a report part the modem passes on undecoded
  kOk,       // OK: a command taken
  kError,    // ERROR: a command refused
  kOther,    // a line of the modem's that says nothing about a call (CONNECT, an echo, ...)
  kNoise,    // a line that cannot be read: problem says why
};

// One line of the modem, read.
struct ModemReport {
  ReportKind kind = ReportKind::kNoise;
  std::string value;    // the field's value as sent, blanks at its ends removed
  std::string problem;  // for kNoise, and for a field whose value is unusable: why
};

ModemReport ReadModemReport(std::string_view line);

// What the report's number says.
enum class NumberState {
  kNone,         // no number reported (yet)
  kNumber,       // digits: the caller's number
  kPrivate,      // P: withheld by the caller
  kUnavailable,  // O: out of area, the network did not pass it on
  kUnreadable,   // something else: noise, too many digits
};

struct CallerNumber {
  NumberState state = NumberState::kNone;
  std::string digits;  // for kNumber: the digits, with a leading + when the modem sent one
};

// NMBR's value: digits (a leading + and the blanks and - ( ) . of a written number allowed),
// "P" or "O"; anything else, or more than kMostCallerDigits digits, is unreadable.
CallerNumber ReadCallerNumber(std::string_view value);

enum class NameState { kNone, kName, kPrivate, kUnavailable, kUnreadable };

struct CallerName {
  NameState state = NameState::kNone;
  std::string text;  // for kName: printable ASCII, at most kLongestCallerName characters
};

// NAME's value: printable ASCII text, "P" or "O"; a name with control bytes or bytes above 127
// (noise, a modem at the wrong framing) or longer than kLongestCallerName is unreadable, never
// shown as a name.
CallerName ReadCallerName(std::string_view value);

// A caller-ID report gathered from its fields.
struct CallerId {
  std::string date;  // MMDD as reported, or empty
  std::string time;  // HHMM as reported, or empty
  CallerNumber number;
  CallerName name;
  std::string message;                // MESG, printable, or empty
  std::vector<std::string> problems;  // the fields that could not be read, and why

  bool Empty() const;
  // Takes one field report (kDate to kMessage); others change nothing.
  void Take(const ModemReport& report);
};

}  // namespace bluefern
