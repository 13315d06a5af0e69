// Phone numbers as people write them: digits grouped by visual separators ("(555) 010-0100",
// "030/123456", "+49 170 1234567"). Finding a number by its digits, whatever separators stand
// between them, is built on the same characters.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string>
#include <string_view>

namespace bluefern {

// 0 to 9.
bool IsDigit(char c);

// A blank, - . ( ) or /: a character that groups the digits of a written number and means
// nothing on the line.
bool IsVisualSeparator(char c);

// The digits of a search text made of digits and visual separators alone, at least one digit:
// "555 0100" and "555-0100" give "5550100". Nothing for any other text ("Smith", "+49", "x12").
std::optional<std::string> DigitsOfSearch(std::string_view text);

// Whether the digits of field, read past its visual separators, hold digits as one run:
// "(555) 010-0100" holds "5550100"; "555 0100 x12" does not hold "010012", since the x
// is no separator. Pre: digits is not empty and holds digits only.
bool HoldsDigits(std::string_view field, std::string_view digits);

}  // namespace bluefern
