// The date line and the 12-hour clock.
#include "main/date_line.h"

#include <gtest/gtest.h>

namespace bluefern {
namespace {

// Dates come in as month-day-year. The 11th takes "th" although it ends in 1, while the 22nd and
// 23rd follow their last digit.
TEST(DateLineTest, ReadsAsTheUserExpects) {
  const struct {
    const char* date;
    const char* line;
  } cases[] = {
      {"03-05-2024", "Tuesday, March 5th, 2024"},
      {"01-01-2025", "Wednesday, January 1st, 2025"},
      {"11-23-2023", "Thursday, November 23rd, 2023"},
      {"12-22-2024", "Sunday, December 22nd, 2024"},
      {"02-11-2024", "Sunday, February 11th, 2024"},
      {"02-29-2024", "Thursday, February 29th, 2024"},
      {"08-31-2099", "Monday, August 31st, 2099"},
      {"01-01-1980", "Tuesday, January 1st, 1980"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateLineText(c.date), c.line) << c.date;
}

// Sunday is 1 and Saturday 7; 0 means the date was refused, whether malformed, not in the calendar
// or before 1980. The year 91 reads as 1991, but 20 is not taken for 2020, which would give 6 (a
// Friday).
TEST(DateLineTest, WeekdayOfParsesTheShortAndLongForms) {
  const struct {
    const char* date;
    int weekday;
  } cases[] = {
      {"12-25-91", 4},   {"12-25-1991", 4}, {"12/25/2024", 4}, {"12-25-2024", 4},
      {"12-25-1979", 0}, {"02-30-2024", 0}, {"1-1-2", 0},      {"01-01-2100", 7},  // read as 2000
      {"13-01-2024", 0}, {"00-10-2024", 0}, {"02-29-2023", 0}, {"02-29-2000", 3},
      {"12-25-20", 0},   {"ab-cd-2024", 0}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WeekdayOf(c.date), c.weekday) << c.date;
}

// The functions write to text only for a value in range. 0, 13 and 32 lie just outside, so
// "before" must survive all three calls.
TEST(DateLineTest, PiecesKeepTheirFormerValueOutOfRange) {
  std::string text = "before";
  WeekdayName(0, text);
  MonthName(13, text);
  DaySuffix(32, text);
  EXPECT_EQ(text, "before");
  const struct {
    int day;
    const char* suffix;
  } suffixes[] = {{1, "st, "},  {2, "nd, "},  {3, "rd, "},  {4, "th, "},
                  {11, "th, "}, {12, "th, "}, {13, "th, "}, {21, "st, "},
                  {22, "nd, "}, {23, "rd, "}, {30, "th, "}, {31, "st, "}};
  for (const auto& s : suffixes) {
    DaySuffix(s.day, text);
    EXPECT_EQ(text, s.suffix) << s.day;
  }
}

// Only hours from 13 on are changed, by taking off 12 and keeping two digits: 21 becomes 09. The
// hour after midnight stays 00 instead of turning into 12, and noon is already PM.
TEST(DateLineTest, TwelveHourClock) {
  const struct {
    const char* time;
    const char* clock;
  } cases[] = {
      {"00:05:09", "00:05:09 AM"}, {"01:00:00", "01:00:00 AM"}, {"11:59:59", "11:59:59 AM"},
      {"12:00:00", "12:00:00 PM"}, {"13:30:00", "01:30:00 PM"}, {"21:41:07", "09:41:07 PM"},
      {"23:59:59", "11:59:59 PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(TwelveHourClock(c.time), c.clock) << c.time;
}

}  // namespace
}  // namespace bluefern
