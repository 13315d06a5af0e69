// Turning SDL keyboard events into the program's key strings ("" none, one byte, or NUL +
// PC scan code), kept free of any window so that it can be tested on its own.
//
// Printable characters come from text input events (so shift states and keyboard layouts
// work); key presses supply only what text input never carries: control characters,
// Enter, Tab, Esc, Backspace and the extended keys.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <SDL_keycode.h>

#include <cstdint>
#include <string>

namespace bluefern {

struct KeyDownMeaning {
  std::string key;                // key string, "" when the press gives none
  bool toggleFullscreen = false;  // Alt+Enter
  // A control character made from a letter: a text event repeating that letter belongs to
  // the same press and must be dropped.
  char ctrlLetter = 0;
};

KeyDownMeaning TranslateKeyDown(SDL_Keycode sym, std::uint16_t mod);

}  // namespace bluefern
