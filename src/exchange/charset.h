// Text between the phone book's code page 437 and the UTF-8 of other programs' files, and
// the few other character sets that old vCard files name.
//
// Codes 1 to 31 and 127 are the pictures the screen shows for them (a smiling face, a heart,
// a house...), not control characters. A character that code page 437 lacks becomes its
// closest letter where there is one (a Polish l with a stroke becomes l) and "?" otherwise.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <string>
#include <string_view>

namespace bluefern {

// A NUL, which an unfilled field holds, becomes a blank.
std::string Utf8FromCp437(std::string_view cp437);
// Malformed UTF-8 gives one "?" per bad byte; control characters (tab, line ends) become
// blanks, since every field is one line.
std::string Cp437FromUtf8(std::string_view utf8);
// Text in the named character set (ISO-8859-1, WINDOWS-1252...) as UTF-8. An unknown
// set leaves the text as it is; bytes the set cannot hold give "?".
std::string Utf8FromCharset(std::string_view text, const std::string& charset);

}  // namespace bluefern
