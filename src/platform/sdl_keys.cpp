#include "platform/sdl_keys.h"

#include <cstddef>

#include "platform/keys.h"

namespace bluefern {
namespace {

// Keys that give the same key string whatever the modifiers: a byte, or NUL and the PC scan
// code when byte is 0.
struct NamedKey {
  SDL_Keycode sym;
  char byte;
  int scanCode;
};

constexpr NamedKey kNamedKeys[] = {
    {SDLK_RETURN, kKeyEnter, 0},
    {SDLK_KP_ENTER, kKeyEnter, 0},
    {SDLK_TAB, kKeyTab, 0},
    {SDLK_ESCAPE, kKeyEsc, 0},
    {SDLK_BACKSPACE, kKeyBackspace, 0},
    {SDLK_HOME, 0, kScanHome},
    {SDLK_UP, 0, kScanUp},
    {SDLK_PAGEUP, 0, kScanPgUp},
    {SDLK_LEFT, 0, kScanLeft},
    {SDLK_RIGHT, 0, kScanRight},
    {SDLK_END, 0, kScanEnd},
    {SDLK_DOWN, 0, kScanDown},
    {SDLK_PAGEDOWN, 0, kScanPgDn},
    {SDLK_INSERT, 0, kScanInsert},
    {SDLK_DELETE, 0, kScanDelete},
    {SDLK_F1, 0, kScanF1},
    {SDLK_F2, 0, kScanF1 + 1},
    {SDLK_F3, 0, kScanF1 + 2},
    {SDLK_F4, 0, kScanF1 + 3},
    {SDLK_F5, 0, kScanF1 + 4},
    {SDLK_F6, 0, kScanF1 + 5},
    {SDLK_F7, 0, kScanF1 + 6},
    {SDLK_F8, 0, kScanF1 + 7},
    {SDLK_F9, 0, kScanF1 + 8},
    {SDLK_F10, 0, kScanF1 + 9},
};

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

KeyDownMeaning TranslateKeyDown(SDL_Keycode sym, std::uint16_t mod) {
  KeyDownMeaning meaning;
  bool alt = (mod & KMOD_ALT) != 0;
  bool ctrl = (mod & KMOD_CTRL) != 0;
  if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
    meaning.toggleFullscreen = true;
    return meaning;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (named.sym != sym) continue;
    if (named.byte != 0) {
      meaning.key = std::string(1, named.byte);
    } else {
      meaning.key = ExtendedKey(named.scanCode);
    }
    return meaning;
  }
  // Ctrl+Alt is AltGr on some systems, which types characters instead.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
    meaning.key = std::string(1, static_cast<char>(sym - SDLK_a + 1));
    meaning.ctrlLetter = static_cast<char>(sym);
  }
  return meaning;
}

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

}  // namespace bluefern
