/*
 * Turns the platform's date and time strings into the words shown on the main screen. DateLineText
 * takes the weekday from WeekdayOf, which parses and checks the whole date, but cuts month, day
 * and year from fixed positions itself. A number out of range leaves its word empty, so the line
 * loses that word. TwelveHourClock works on its own.
 */
#include "main/date_line.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace bluefern {
namespace {

// Skips separators, then reads exactly two digits and moves at past them, so a four-digit year
// takes two calls: 20, then 24.
bool TakeGroup(const std::string& text, std::size_t& at, int& value) {
  while (at < text.size() && (text[at] == '-' || text[at] == '/')) ++at;
  if (at + 2 > text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) ||
      !std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
    return false;
  }
  value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  at += 2;
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Sakamoto's method: 0 = Sunday.
int DayOfWeek(int year, int month, int day) {
  // January and February count as months of the year before, which puts the leap day at the end.
  // For March 5, 2024: 2024 + 506 - 20 + 5 + 2 + 5 = 2522, and 2522 % 7 = 2, a Tuesday.
  static constexpr std::array<int, 12> kOffsets = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

template <std::size_t N>
void Pick(const std::array<const char*, N>& names, int n, std::string& text) {
  if (n >= 1 && n <= static_cast<int>(N)) text = names[n - 1];
}

}  // namespace

int WeekdayOf(const std::string& date) {
  if (date.size() < 6) return 0;
  std::size_t at = 0;
  int month = 0, day = 0, t = 0;
  if (!TakeGroup(date, at, month) || !TakeGroup(date, at, day) || !TakeGroup(date, at, t)) return 0;
  int year = 1900 + t;
  // Text left over means a four-digit year, with t as its century: "1999" gives 19 and 99.
  // Otherwise "91" stays 1991.
  if (at < date.size()) {
    int u = 0;
    if (!TakeGroup(date, at, u)) return 0;
    year = (t == 19 ? 1900 : 2000) + u;
  }
  // The month is checked before DaysInMonth uses it as an index.
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return 0;
  }
  return DayOfWeek(year, month, day) + 1;
}

void WeekdayName(int n, std::string& text) {
  static constexpr std::array<const char*, 7> kNames = {
      "Sunday, ", "Monday, ", "Tuesday, ", "Wednesday, ", "Thursday, ", "Friday, ", "Saturday, "};
  Pick(kNames, n, text);
}

void MonthName(int n, std::string& text) {
  static constexpr std::array<const char*, 12> kNames = {
      "January ", "February ", "March ",     "April ",   "May ",      "June ",
      "July ",    "August ",   "September ", "October ", "November ", "December "};
  Pick(kNames, n, text);
}

// 11, 12 and 13 fall through to "th".
void DaySuffix(int n, std::string& text) {
  if (n < 1 || n > 31) return;
  if (n == 1 || n == 21 || n == 31) {
    text = "st, ";
  } else if (n == 2 || n == 22) {
    text = "nd, ";
  } else if (n == 3 || n == 23) {
    text = "rd, ";
  } else {
    text = "th, ";
  }
}

std::string DateLineText(const std::string& date) {
  std::string weekday, month, suffix;
  WeekdayName(WeekdayOf(date), weekday);
  // Gives 0 when two digits are not there, which the name functions treat as out of range.
  auto number = [&](std::size_t at) {
    return date.size() >= at + 2 && std::isdigit(static_cast<unsigned char>(date[at])) &&
                   std::isdigit(static_cast<unsigned char>(date[at + 1]))
               ? (date[at] - '0') * 10 + (date[at + 1] - '0')
               : 0;
  };
  MonthName(number(0), month);
  DaySuffix(number(3), suffix);
  std::string digits = date.substr(3, 2);
  if (!digits.empty() && digits[0] == '0') digits = digits.substr(1);
  std::string year = date.size() >= 4 ? date.substr(date.size() - 4) : date;
  return weekday + month + digits + suffix + year;
}

std::string TwelveHourClock(const std::string& timeOfDay) {
  // The added 100 keeps the leading zero: 21 becomes 121, so PM, then 109, and dropping the first
  // digit leaves "09". Noon is 112: PM, but not reduced.
  int h = 100 + ((timeOfDay[0] - '0') * 10 + (timeOfDay[1] - '0'));
  std::string suffix = h > 111 ? "PM" : "AM";
  if (h > 112) h -= 12;
  std::string digits = std::to_string(h).substr(1);
  std::string text = digits + timeOfDay.substr(2) + " " + suffix;
  std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace bluefern
