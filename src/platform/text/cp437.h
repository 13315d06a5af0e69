// Typed text into code page 437, the character set every text of the program is in: shared by
// the window and the terminal, which both receive what the user types as UTF-8.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bluefern {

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

// The encoder for the program's own table (font_data.h).
const Cp437Encoder& Cp437();

// Appends ch as UTF-8: how a code's character leaves the program, to a terminal or a file.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace bluefern
