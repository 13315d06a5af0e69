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
#include <string_view>
#include <unordered_map>

namespace bluefern {

struct KeyDownMeaning {
  std::string key;                // key string, "" when the press gives none
  bool toggleFullscreen = false;  // Alt+Enter
  // A control character made from a letter: a text event repeating that letter belongs to
  // the same press and must be dropped.
  char ctrlLetter = 0;
};

KeyDownMeaning TranslateKeyDown(SDL_Keycode sym, std::uint16_t mod);

// Maps typed characters to code page 437, using the reverse of a CP437 -> Unicode table.
class Cp437Encoder {
 public:
  explicit Cp437Encoder(const char32_t (&unicode)[256]);

  // One byte per typed character that has a code: ASCII 32..126 as itself, anything else
  // through the table. Characters without a code and malformed UTF-8 are dropped; the
  // result never holds NUL, so every byte is a key string of its own.
  std::string Encode(std::string_view utf8) const;

 private:
  std::unordered_map<char32_t, std::uint8_t> codes_;
};

}  // namespace bluefern
