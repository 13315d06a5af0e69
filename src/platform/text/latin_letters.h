// Text of other scripts (Greek, Cyrillic, Chinese...) in Latin letters, by ICU's
// transliterator, which reads whole words ("Γιώργος" is "Giṓrgos", never letter by letter)
// and loads its rules from the system's ICU data. ICU comes with the phone-number library,
// so the transliterator lives in the numbers module (platform/modules.h) and is loaded with
// it, on first use.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>
#include <string_view>

namespace bluefern {

// The UTF-8 text with every letter of a script other than Latin written in Latin letters,
// which may carry accents ("ō"); what has no Latin form (a picture, a sign) stays as it is.
// Throws PlatformFailure when the module cannot be loaded.
std::string InLatinLetters(std::string_view utf8);

// One Latin letter, or a ligature, as plain ASCII letters ("ṓ" is "o", "Þ" is "TH"); the
// text as it is when it has no such form.
std::string InAsciiLetters(std::string_view utf8);

// The module's entries, which do the work.
struct LatinLettersEntries {
  std::string (*inLatin)(std::string_view utf8);
  std::string (*inAscii)(std::string_view utf8);
};
inline constexpr char kLatinLettersEntriesSymbol[] = "bluefern_latin_letters_entries";

}  // namespace bluefern
