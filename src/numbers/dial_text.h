// A number written to be dialed, taken apart before any dialing plan is asked: a service code
// in front, the number itself, what follows a pause, an extension; keypad words turned into
// their digits; and text that no modem should be given refused with the reason.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string>
#include <string_view>

namespace bluefern {

struct DialText {
  std::string service;     // a service code in front ("*67", "#31#"), dialed first as it stands
  std::string main;        // the number: digits, a leading +, separators; keypad words as digits
  std::string after;       // from the first "," on: the pauses (a run stays a run), digits, * #
                           // and dial modifiers, the separators left out
  std::string extension;   // the digits after x, ext., ext or ;ext= at the end
  bool modifiers = false;  // the number holds * # or a dial modifier (W P T ! @), which no
                           // dialing plan reads
  bool vanity = false;     // letters of a keypad word were turned into digits
};

struct DialTextReading {
  std::optional<DialText> text;
  std::string problem;  // when there is no text: why it is not dialed, in a few words
};

// written (blanks and NULs at its ends ignored) taken apart. A keypad word ("1-800-FLOWERS",
// "0800 CALL ME") is turned into digits by the letters of a phone's keys (ITU E.161); the
// single letters W P T of any case are the modem's dial modifiers. Refused: no digits to dial
// ("", "---", "+", an extension alone: "x123"), a + anywhere but in front ("++49"), a letter
// that is no part of a word ("212-555-O100"), a character no number holds, and more than the
// 15 digits any number has (E.164), counted after a leading + or the three digits of an
// access code written with 0.
DialTextReading ReadDialText(std::string_view written);

// The number as it is written, for a line that dials it so: the service code, the number with
// its separators, what follows the pause, and ",", the extension.
std::string AsWritten(const DialText& text);

// The digit that key of a phone's keypad gives for letter (ITU E.161: ABC 2 ... WXYZ 9), in
// either case. Pre: letter is A to Z or a to z.
char KeypadDigit(char letter);

}  // namespace bluefern
