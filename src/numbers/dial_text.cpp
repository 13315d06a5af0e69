/*
 * Takes a written number apart from its ends inwards: the extension comes off the end, then what
 * follows the first comma, then a service code in front, and what is left is read character by
 * character. Text that cannot be dialed ends the reading at once with a problem and no DialText.
 * AsWritten joins the parts again in the order they are dialed, and the modifiers flag makes
 * LibraryDialDigits take that way instead of asking a plan.
 */
#include "numbers/dial_text.h"

#include <algorithm>

#include "numbers/number_text.h"

namespace bluefern {
namespace {

constexpr std::size_t kLongestNumber = 15;  // digits, E.164

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsModifierLetter(char c) { return Upper(c) == 'W' || Upper(c) == 'P' || Upper(c) == 'T'; }
bool IsModifierSign(char c) { return c == '!' || c == '@'; }

std::string_view Trimmed(std::string_view text) {
  // The length is given because the literal holds a NUL, at which a view made from the bare
  // literal would end.
  constexpr std::string_view kEnds(" \0", 2);
  std::size_t first = text.find_first_not_of(kEnds);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kEnds) - first + 1);
}

std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The character as the user would name it in a message.
std::string Shown(char c) {
  // Where char is signed, a byte above 127 would be negative and pass for a control character.
  auto code = static_cast<unsigned char>(c);
  if (code < 32 || code == 127) return "a control character";
  return std::string("\"") + c + "\"";
}

DialTextReading Problem(std::string problem) { return {std::nullopt, std::move(problem)}; }

// Where an extension at the end starts: a marker, then blanks or dots, then digits alone. The
// marker follows no letter, so that a word's x ("XEROX") is no marker.
std::optional<std::size_t> ExtensionAt(std::string_view text, std::size_t& digitsAt) {
  static constexpr std::string_view kMarkers[] = {";ext=", "ext.", "ext", "x"};
  std::string lower(text);
  // Lowering letter by letter keeps the length, so a position found in lower is valid in text too.
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (std::string_view marker : kMarkers) {
    std::size_t at = lower.rfind(marker);
    if (at == std::string::npos || (at > 0 && IsLetter(lower[at - 1]))) continue;
    std::size_t digits = at + marker.size();
    while (digits < text.size() && (text[digits] == ' ' || text[digits] == '.')) ++digits;
    if (digits == text.size()) continue;
    bool allDigits = true;
    for (std::size_t i = digits; i < text.size(); ++i) allDigits = allDigits && IsDigit(text[i]);
    // "x 12 34" is no extension; its x stays in the number, where ReadDialText refuses it as a
    // lone letter.
    if (!allDigits) continue;
    digitsAt = digits;
    return at;
  }
  return std::nullopt;
}

// A service code in front: one or two of * #, one to three digits and a closing #, or the
// same without the # and followed by a separator ("*67 212 ...").
std::size_t ServiceCodeEnd(std::string_view main) {
  std::size_t i = 0;
  while (i < 2 && i < main.size() && (main[i] == '*' || main[i] == '#')) ++i;
  if (i == 0) return 0;
  std::size_t digits = i;
  while (i < main.size() && i - digits < 3 && IsDigit(main[i])) ++i;
  if (i == digits) return 0;
  // The closing # belongs to the code, a separator does not: "#31#030" gives 4, "*67 212" gives 3.
  if (i < main.size() && main[i] == '#') return i + 1;
  if (i < main.size() && IsVisualSeparator(main[i])) return i;
  // With a fourth digit ("*6712") or nothing behind it ("*67") this is no service code; the *
  // stays in the number and sets modifiers.
  return 0;
}

}  // namespace

char KeypadDigit(char letter) {
  static constexpr char kKeys[] = "22233344455566677778889999";
  return kKeys[Upper(letter) - 'A'];
}

// "*67 1-800-FLOWERS x12" gives extension "12", service "*67" and main "1-800-3569377", which
// AsWritten joins to "*671-800-3569377,12".
DialTextReading ReadDialText(std::string_view written) {
  std::string_view rest = Trimmed(written);
  DialText text;
  std::size_t digitsAt = 0;
  // The extension must go before the pause is read, since the loop over what follows the comma
  // refuses an x.
  if (std::optional<std::size_t> at = ExtensionAt(rest, digitsAt)) {
    text.extension = std::string(rest.substr(digitsAt));
    rest = Trimmed(rest.substr(0, *at));
  }
  std::size_t pause = rest.find(',');
  if (pause != std::string_view::npos) {
    for (char c : rest.substr(pause)) {
      if (IsVisualSeparator(c)) continue;
      if (IsDigit(c) || c == ',' || c == '*' || c == '#' || IsModifierSign(c) ||
          IsModifierLetter(c)) {
        text.after += Upper(c);
      } else {
        return Problem(Shown(c) + " after the pause is no digit and no dial modifier");
      }
    }
    rest = rest.substr(0, pause);
  }
  rest = TrimmedBlanks(rest);
  std::size_t serviceEnd = ServiceCodeEnd(rest);
  text.service = std::string(rest.substr(0, serviceEnd));
  std::string_view main = TrimmedBlanks(rest.substr(serviceEnd));
  std::size_t digits = 0;
  bool before = true;  // no digit nor letter yet
  for (std::size_t i = 0; i < main.size(); ++i) {
    char c = main[i];
    if (IsDigit(c)) {
      text.main += c;
      ++digits;
    } else if (IsVisualSeparator(c)) {
      text.main += c;
    } else if (c == '+') {
      // before stays true after a +, so the search in text.main is what catches "++49".
      if (!before || text.main.find('+') != std::string::npos) {
        return Problem("a + stands only once, in front of the country code");
      }
      text.main += c;
    } else if (c == '*' || c == '#' || IsModifierSign(c)) {
      text.modifiers = true;
      text.main += c;
    } else if (IsLetter(c)) {
      std::size_t end = i;
      while (end < main.size() && IsLetter(main[end])) ++end;
      // A keypad word stands apart from the digits after it, and a short one from those
      // before it too: "555-O100" and "555-01OO" hold letters for digits.
      const bool digitNext = end < main.size() && IsDigit(main[end]);
      const bool digitBefore = i > 0 && IsDigit(main[i - 1]);
      // Tested ahead of the keypad rules, which refuse a single letter: the W of "9W212" is a
      // modifier, the O of "555-O100" an error.
      if (end - i == 1 && IsModifierLetter(c)) {
        text.modifiers = true;
        text.main += Upper(c);
      } else if (end - i == 1 || digitNext || (digitBefore && end - i < 3)) {
        return Problem("the letter " + std::string(1, c) +
                       " among digits is no keypad word: write the digit it stands for");
      } else {
        for (std::size_t k = i; k < end; ++k) text.main += KeypadDigit(main[k]);
        digits += end - i;
        text.vanity = true;
      }
      // The loop's own ++i then lands on the first character after the run of letters.
      i = end - 1;
    } else {
      return Problem(Shown(c) + " is no part of a phone number");
    }
    // Separators and a + leave before true, so "(+49)" passes; a digit, letter, * or # ends it.
    before = before && (IsVisualSeparator(c) || c == '+');
  }
  // A service code may be dialed alone: "*67#" passes with no digits in main.
  if (digits == 0 && text.service.empty()) {
    return Problem(text.extension.empty() ? "no digits to dial"
                                          : "an extension with no number before it");
  }
  // Gathered from main alone, so digits of the service code, the pause and the extension don't
  // count towards the limit.
  std::string all;
  for (char c : text.main) {
    if (IsDigit(c) || c == '+') all += c;
  }
  // An access code abroad written in front (00, 011, 001, ...) takes up to three digits.
  std::size_t counted = all.starts_with('+')   ? all.size() - 1
                        : all.starts_with('0') ? all.size() - std::min<std::size_t>(3, all.size())
                                               : all.size();
  // 011 and 15 more digits count as 18 - 3 = 15 and pass, one more is refused. The std::min above
  // keeps a number such as "0" from wrapping below zero.
  if (counted > kLongestNumber) {
    return Problem(std::to_string(counted) + " digits, more than the " +
                   std::to_string(kLongestNumber) + " of any phone number");
  }
  return {std::move(text), ""};
}

std::string AsWritten(const DialText& text) {
  // A + in main is kept here; AsWrittenBecause puts the access code in its place before calling.
  std::string line = text.service + text.main + text.after;
  if (!text.extension.empty()) line += "," + text.extension;
  return line;
}

}  // namespace bluefern
