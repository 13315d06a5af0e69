// The texts of the main screen's date line and 12-hour clock, as pure functions of the
// platform's date and time strings.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <string>

namespace bluefern {

// Day of the week of a date text such as "12-25-91", "12-25-2024" or "12/25/2024":
// 1 = Sunday ... 7 = Saturday, 0 when the text is not a date from 1980 to 2099.
int WeekdayOf(const std::string& date);

// The pieces of the date line; each leaves text unchanged when n is out of range.
void WeekdayName(int n, std::string& text);  // 1 "Sunday, " ... 7 "Saturday, "
void MonthName(int n, std::string& text);    // 1 "January " ... 12 "December "
void DaySuffix(int n, std::string& text);    // "st, ", "nd, ", "rd, " or "th, " for days 1..31

// The whole line for a "MM-DD-YYYY" date, e.g. "Tuesday, March 5th, 2024".
std::string DateLineText(const std::string& date);

// The clock text for an "HH:MM:SS" time on a 24-hour clock, e.g. "09:41:07 PM".
std::string TwelveHourClock(const std::string& timeOfDay);

}  // namespace bluefern
