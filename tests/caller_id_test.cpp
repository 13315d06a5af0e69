// The modem's caller-ID report read line by line: the fields in the forms modems send them,
// and the bad input of a noisy or wrongly set line, which must never become a name or number.
#include "modem/caller_id.h"

#include <gtest/gtest.h>

namespace bluefern {
namespace {

// Runs each raw line through ReadModemReport alone, so kind, value and problem are checked before
// CallerId or the number and name readers see them. Kind and problem are independent: "DATE =
// 1301" is still a kDate with its value, but month 13 gives it a problem as well.
TEST(CallerIdTest, ReadsEachLineOfTheModem) {
  struct Case {
    std::string line;
    ReportKind kind;
    std::string value;
    // Whether a problem text is expected; its wording is left free and only printed when the check
    // fails.
    bool problem;
  };
  // RING must stand as a whole word, so "RING 2" is a ring and "RINGING" is kOther. A known field
  // without "=" is noise, while an unknown but printable line such as "NA" is kOther without a
  // problem. High bytes in a NAME pass at this stage, because it is ReadCallerName that refuses
  // them.
  const Case cases[] = {
      {"RING", ReportKind::kRing, "", false},
      {"ring", ReportKind::kRing, "", false},
      {"RING 2", ReportKind::kRing, "", false},
      {"RINGING", ReportKind::kOther, "RINGING", false},
      {"DATE = 1231", ReportKind::kDate, "1231", false},
      {"DATE=0101", ReportKind::kDate, "0101", false},
      {"DATE = 1301", ReportKind::kDate, "1301", true},
      {"DATE = 12", ReportKind::kDate, "12", true},
      {"TIME = 2143", ReportKind::kTime, "2143", false},
      {"TIME=2460", ReportKind::kTime, "2460", true},
      {"NMBR = 7035550142", ReportKind::kNumber, "7035550142", false},
      {"NMBR=7035550142", ReportKind::kNumber, "7035550142", false},
      {"  NMBR  =  P  ", ReportKind::kNumber, "P", false},
      {"\tNMBR\t=\tO", ReportKind::kNumber, "O", false},
      {"DDN_NMBR= 5550100", ReportKind::kNumber, "5550100", false},
      {"NAME = GRACE HOPPER", ReportKind::kName, "GRACE HOPPER", false},
      {"NAME=\xC9LISE \xFF", ReportKind::kName, "\xC9LISE \xFF", false},
      {"MESG = 0F0105", ReportKind::kMessage, "0F0105", false},
      {"OK", ReportKind::kOk, "", false},
      {"ERROR", ReportKind::kError, "", false},
      {"AT+VCID=1", ReportKind::kOther, "AT+VCID=1", false},
      {"CONNECT 2400", ReportKind::kOther, "CONNECT 2400", false},
      // Cut short, noise, bytes of a line at the wrong speed.
      {"NMBR", ReportKind::kNoise, "", true},
      {"NMBR 70355", ReportKind::kNoise, "", true},
      {"NA", ReportKind::kOther, "NA", false},
      {"\x8f\x91R\xe9NG", ReportKind::kNoise, "", true},
      {"RI\x01NG", ReportKind::kNoise, "", true},
      {std::string(ModemLines::kCutLine), ReportKind::kNoise, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ModemReport report = ReadModemReport(c.line);
    EXPECT_EQ(report.kind, c.kind);
    EXPECT_EQ(report.value, c.value);
    EXPECT_EQ(!report.problem.empty(), c.problem) << report.problem;
  }
}

// A value is taken whole or not at all: in every state but kNumber or kName the digits or text
// must stay empty, so no shortened or partly read value can pass for a real one.
TEST(CallerIdTest, NumbersAndNamesAreTakenOnlyWhenTheyCanBeTrusted) {
  struct NumberCase {
    std::string value;
    NumberState state;
    std::string digits;
  };
  // Punctuation is dropped and a plus is kept only at the front, so "70+35550142" is unreadable,
  // as is "703555O142" with its letter O. Twenty digits are the most accepted. The literal after
  // \xB5 is split because the hex escape would otherwise swallow the digits that follow.
  const NumberCase numbers[] = {
      {"7035550142", NumberState::kNumber, "7035550142"},
      {"+17035550142", NumberState::kNumber, "+17035550142"},
      {"(703) 555-0142", NumberState::kNumber, "7035550142"},
      {"P", NumberState::kPrivate, ""},
      {"p", NumberState::kPrivate, ""},
      {"O", NumberState::kUnavailable, ""},
      {"", NumberState::kUnreadable, ""},
      {"70+35550142", NumberState::kUnreadable, ""},
      {"703555O142", NumberState::kUnreadable, ""},
      {"703\xB5" "5550142", NumberState::kUnreadable, ""},
      {std::string(20, '9'), NumberState::kNumber, std::string(20, '9')},
      {std::string(21, '9'), NumberState::kUnreadable, ""},
      {std::string(200, '7'), NumberState::kUnreadable, ""},
  };
  for (const NumberCase& c : numbers) {
    SCOPED_TRACE(c.value);
    CallerNumber number = ReadCallerNumber(c.value);
    EXPECT_EQ(number.state, c.state);
    EXPECT_EQ(number.digits, c.digits);
  }
  struct NameCase {
    std::string value;
    NameState state;
    std::string text;
  };
  // An empty name is kNone, unlike an empty number, which is unreadable. Forty characters are the
  // limit, and a forty-first makes the name unreadable instead of trimming it.
  const NameCase names[] = {
      {"GRACE HOPPER", NameState::kName, "GRACE HOPPER"},
      {"P", NameState::kPrivate, ""},
      {"O", NameState::kUnavailable, ""},
      {"", NameState::kNone, ""},
      {"\xC9LISE", NameState::kUnreadable, ""},
      {"GRACE\x07", NameState::kUnreadable, ""},
      {std::string(40, 'A'), NameState::kName, std::string(40, 'A')},
      {std::string(41, 'A'), NameState::kUnreadable, ""},
  };
  for (const NameCase& c : names) {
    SCOPED_TRACE(c.value);
    CallerName name = ReadCallerName(c.value);
    EXPECT_EQ(name.state, c.state);
    EXPECT_EQ(name.text, c.text);
  }
}

// The calls on one ModemLines build on each other, since text without an end of line is held over
// to the next Take; their order matters.
TEST(CallerIdTest, LinesAreSplitAtEitherEndOfLineAndOverlongOnesCut) {
  ModemLines lines;
  // The blank line between the two CR LF pairs yields no empty entry, and the unfinished date is
  // held back.
  EXPECT_EQ(lines.Take("\r\nRING\r\n\r\nDATE = 12"), std::vector<std::string>{"RING"});
  EXPECT_EQ(lines.Pending(), "DATE = 12");
  // The held "DATE = 12" is joined with "31" to make one line, and a lone carriage return is
  // enough to end the TIME line.
  EXPECT_EQ(lines.Take("31\nTIME=0915\r"), (std::vector<std::string>{"DATE = 1231", "TIME=0915"}));
  // 300 digits without an end of line: one cut line, the rest dropped to the next end.
  std::vector<std::string> cut = lines.Take("NMBR = " + std::string(300, '7') + "\r\nRING\r\n");
  // kCutLine takes the place of the overlong line, and ReadModemReport reads it as noise, so no
  // part of the 300 digits reaches a caller. The RING after it is still found.
  EXPECT_EQ(cut, (std::vector<std::string>{std::string(ModemLines::kCutLine), "RING"}));
}

TEST(CallerIdTest, AReportGathersItsFieldsAndNamesWhatItCouldNotRead) {
  CallerId caller;
  EXPECT_TRUE(caller.Empty());
  // DDN_NMBR is also read as kNumber and comes last here, so the check on the digits below proves
  // that it does not replace the number from NMBR.
  for (const char* line : {"DATE = 1231", "TIME = 2143", "NMBR = 7035550142", "NAME = HOPPER G",
                           "DDN_NMBR = 5550000"}) {
    caller.Take(ReadModemReport(line));
  }
  EXPECT_EQ(caller.date, "1231");
  EXPECT_EQ(caller.time, "2143");
  EXPECT_EQ(caller.number.digits, "7035550142");
  EXPECT_EQ(caller.name.text, "HOPPER G");
  EXPECT_TRUE(caller.problems.empty());

  // Each of these three lines has a known field name and a bad value, so the field must stay empty
  // or unreadable and one problem must be recorded for each.
  CallerId noisy;
  for (const char* line : {"TIME = 9999", "NMBR = 70\xFF" "35", "NAME = \xFF\xFE"}) {
    noisy.Take(ReadModemReport(line));
  }
  EXPECT_TRUE(noisy.time.empty());
  EXPECT_EQ(noisy.number.state, NumberState::kUnreadable);
  EXPECT_EQ(noisy.name.state, NameState::kUnreadable);
  // ASSERT stops the test here, because the next check indexes the list.
  ASSERT_EQ(noisy.problems.size(), 3u);
  // Problems keep the order of the lines, so index 1 is the number's. The byte \xFF is shown as
  // "?", which keeps raw line noise out of the message.
  EXPECT_NE(noisy.problems[1].find("\"70?35\""), std::string::npos) << noisy.problems[1];
}

}  // namespace
}  // namespace bluefern
