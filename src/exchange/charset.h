// Text between the phone book's code page 437 and the UTF-8 of other programs' files, and
// the few other character sets that old vCard files name.
//
// Codes 1 to 31 and 127 are the pictures the screen shows for them (a smiling face, a heart,
// a house...), not control characters. A character that code page 437 lacks becomes its
// closest letter where there is one (a Polish l with a stroke becomes l) and "?" otherwise;
// a word of another script (Greek, Cyrillic, Chinese...) is written in Latin letters whole,
// "Γιώργος" as "Giorgos", even where code page 437 has a few of its letters.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <optional>
#include <string>
#include <string_view>

namespace bluefern {

// A NUL, which an unfilled field holds, becomes a blank.
std::string Utf8FromCp437(std::string_view cp437);
// What a conversion to code page 437 had to change beyond the documented steps.
struct TextChanges {
  int controls = 0;        // control characters other than tab and line ends, made blanks
  int lost = 0;            // characters (or malformed bytes) that became "?"
  int transliterated = 0;  // words of another script written in Latin letters
  bool Any() const { return controls > 0 || lost > 0 || transliterated > 0; }
};

// Malformed UTF-8 gives one "?" per bad byte; control characters (tab, line ends, and the
// others, which changes counts) become blanks, since every field is one line.
std::string Cp437FromUtf8(std::string_view utf8, TextChanges* changes = nullptr);
// Text in the named character set (ISO-8859-1, WINDOWS-1252...) as UTF-8. An unknown
// set leaves the text as it is; bytes the set cannot hold give "?".
std::string Utf8FromCharset(std::string_view text, const std::string& charset);
// True when the bytes are well-formed UTF-8 (plain ASCII is).
bool IsUtf8(std::string_view bytes);
// Text whose bytes may not all be UTF-8, as UTF-8: its UTF-8 sequences as they are, and
// every other byte read in Windows' Western code page (what Windows programs write as
// "ANSI"), so that a file of that code page and one stray byte in UTF-8 both come out
// right. The five codes the code page leaves unused give "?".
std::string Utf8OrWindows1252(std::string_view bytes);
// Text that starts with a UTF-16 byte-order mark (either order) as UTF-8, without the mark;
// nothing for any other text. Broken sequences give "?".
std::optional<std::string> Utf8FromUtf16(std::string_view text);

// The text in small letters, byte by byte as the C library's tolower makes them: for the
// names in other programs' files, which compare without regard to case.
std::string Lower(std::string_view text);

// The text without the blanks and tabs around it, as a vCard's values and parameters are read.
std::string_view TrimBlanksAndTabs(std::string_view text);

// A name from another program's file (a column's, a property's, the file's own) as a note
// shows it on a terminal: control bytes, C1 controls and bytes that are not UTF-8 as \xNN,
// so that a name can neither drive the terminal nor start a line of its own.
std::string ShownName(std::string_view name);

}  // namespace bluefern
