#include "numbers/number_text.h"

namespace bluefern {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsVisualSeparator(char c) {
  return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '/';
}

std::optional<std::string> DigitsOfSearch(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (IsDigit(c)) {
      digits += c;
    } else if (!IsVisualSeparator(c)) {
      return std::nullopt;
    }
  }
  if (digits.empty()) return std::nullopt;
  return digits;
}

bool HoldsDigits(std::string_view field, std::string_view digits) {
  // The field's digits with every other character that is no separator kept as a break.
  constexpr char kBreak = '|';
  std::string run;
  run.reserve(field.size());
  for (char c : field) {
    if (IsDigit(c)) {
      run += c;
    } else if (!IsVisualSeparator(c)) {
      run += kBreak;
    }
  }
  return run.find(digits) != std::string::npos;
}

}  // namespace bluefern
