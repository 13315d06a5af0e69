// What the terminal's keys mean to the program: ncurses' reading of a key (a character, or one
// of its KEY_ codes for a key's escape sequence, found through terminfo) as the program's key
// string ("" none, one byte, or NUL + PC scan code). Kept free of any terminal so that it can
// be tested on its own.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>

namespace bluefern {

// A key code that ncurses' get_wch returned with KEY_CODE_YES (KEY_UP, KEY_F(1), ...). Keys
// the program has no use for give "".
std::string KeyFromCurses(int keyCode);

// A character that get_wch returned with OK. Enter (CR or LF), Tab and Backspace (BS or DEL)
// become the program's own codes, other control characters stay as they are, and a printable
// character becomes its code page 437 byte ("" when the code page lacks it). Esc is the
// caller's to tell apart from Alt+key.
std::string KeyFromCharacter(wchar_t ch);

}  // namespace bluefern
