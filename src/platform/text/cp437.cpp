#include "platform/text/cp437.h"

#include <cstddef>

#include "platform/display/font_data.h"

namespace bluefern {
namespace {

constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes the UTF-8 sequence starting at text[at] and moves past it. A malformed sequence
// gives kMalformed and moves past its first byte only, so decoding picks up again at once.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at++);
  if (lead < 0x80) return lead;
  int length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return kMalformed;
  }
  std::size_t end = at + length - 1;
  if (end > text.size()) return kMalformed;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = at; i < end; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kMalformed;
    value = value << 6 | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return kMalformed;
  }
  at = end;
  return value;
}

}  // namespace

Cp437Encoder::Cp437Encoder(const char32_t (&unicode)[256]) {
  // The upper half holds the letters people type; the symbols at 1..31 and 127 are only
  // used for characters the upper half lacks.
  for (int code = 128; code < 256; ++code) codes_.try_emplace(unicode[code], code);
  for (int code = 1; code < 32; ++code) codes_.try_emplace(unicode[code], code);
  codes_.try_emplace(unicode[127], 127);
}

std::string Cp437Encoder::Encode(std::string_view utf8) const {
  std::string keys;
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t c = NextCodePoint(utf8, at);
    if (c >= 32 && c <= 126) {
      keys += static_cast<char>(c);
    } else if (c > 127 && c != kMalformed) {
      if (auto found = codes_.find(c); found != codes_.end()) {
        keys += static_cast<char>(found->second);
      }
    }
  }
  return keys;
}

const Cp437Encoder& Cp437() {
  static const Cp437Encoder encoder(kCp437Unicode);
  return encoder;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace bluefern
