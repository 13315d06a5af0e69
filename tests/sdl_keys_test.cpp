#include "platform/window/sdl_keys.h"

#include <gtest/gtest.h>

#include "platform/text/cp437.h"

#include <string>

namespace bluefern {
namespace {

std::string Ext(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

struct KeyDownCase {
  SDL_Keycode sym;
  std::uint16_t mod;
  std::string key;
  bool toggle;
  char ctrlLetter;
};

TEST(TranslateKeyDownTest, GivesKeyStrings) {
  const KeyDownCase cases[] = {
      {SDLK_a, KMOD_LCTRL, "\x01", false, 'a'},
      {SDLK_z, KMOD_RCTRL, "\x1a", false, 'z'},
      {SDLK_m, KMOD_LCTRL | KMOD_LSHIFT, "\x0d", false, 'm'},
      {SDLK_a, KMOD_LCTRL | KMOD_RALT, "", false, 0},  // AltGr types text instead
      {SDLK_a, KMOD_NONE, "", false, 0},               // text input brings letters
      {SDLK_a, KMOD_LSHIFT, "", false, 0},
      {SDLK_1, KMOD_LCTRL, "", false, 0},
      {SDLK_RETURN, KMOD_NONE, "\r", false, 0},
      {SDLK_KP_ENTER, KMOD_NONE, "\r", false, 0},
      {SDLK_RETURN, KMOD_LALT, "", true, 0},
      {SDLK_KP_ENTER, KMOD_RALT, "", true, 0},
      {SDLK_TAB, KMOD_NONE, "\t", false, 0},
      {SDLK_ESCAPE, KMOD_NONE, "\x1b", false, 0},
      {SDLK_BACKSPACE, KMOD_NONE, "\b", false, 0},
      {SDLK_HOME, KMOD_NONE, Ext(71), false, 0},
      {SDLK_UP, KMOD_NONE, Ext(72), false, 0},
      {SDLK_PAGEUP, KMOD_NONE, Ext(73), false, 0},
      {SDLK_LEFT, KMOD_NONE, Ext(75), false, 0},
      {SDLK_RIGHT, KMOD_NONE, Ext(77), false, 0},
      {SDLK_END, KMOD_NONE, Ext(79), false, 0},
      {SDLK_DOWN, KMOD_NONE, Ext(80), false, 0},
      {SDLK_PAGEDOWN, KMOD_NONE, Ext(81), false, 0},
      {SDLK_INSERT, KMOD_NONE, Ext(82), false, 0},
      {SDLK_DELETE, KMOD_NONE, Ext(83), false, 0},
      {SDLK_DELETE, KMOD_LCTRL, Ext(83), false, 0},
      {SDLK_F1, KMOD_NONE, Ext(59), false, 0},
      {SDLK_F5, KMOD_NONE, Ext(63), false, 0},
      {SDLK_F10, KMOD_NONE, Ext(68), false, 0},
      {SDLK_F11, KMOD_NONE, "", false, 0},
      {SDLK_LSHIFT, KMOD_LSHIFT, "", false, 0},
  };
  for (const KeyDownCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sym " << c.sym << " mod " << c.mod);
    KeyDownMeaning meaning = TranslateKeyDown(c.sym, c.mod);
    EXPECT_EQ(meaning.key, c.key);
    EXPECT_EQ(meaning.toggleFullscreen, c.toggle);
    EXPECT_EQ(meaning.ctrlLetter, c.ctrlLetter);
  }
}

// A small stand-in for the CP437 table, with clashes to show which code wins.
struct TestTable {
  char32_t unicode[256] = {};
  TestTable() {
    unicode[0] = U'\u2400';
    unicode[1] = U'\u263A';   // ☺, only in the low range
    unicode[5] = U'\u00E9';   // é, also at 130: the upper half wins
    unicode[9] = U'\u2554';   // also at 200: the upper half wins
    unicode[21] = U'\u00A7';  // §
    unicode[127] = U'\u2302';
    unicode[130] = U'\u00E9';
    unicode[200] = U'\u2554';
    unicode[250] = U'\U0001F600';  // four bytes in UTF-8
  }
};

TEST(Cp437EncoderTest, EncodesTypedText) {
  static const TestTable table;
  const Cp437Encoder encoder(table.unicode);
  const struct {
    std::string utf8;
    std::string keys;
  } cases[] = {
      {"Az~ 0!", "Az~ 0!"},
      {"\xC3\xA9", "\x82"},          // é -> 130
      {"\xC2\xA7", "\x15"},          // § -> 21
      {"\xE2\x98\xBA", "\x01"},      // ☺ -> 1
      {"\xE2\x8C\x82", "\x7f"},      // ⌂ -> 127
      {"\xE2\x95\x94", "\xc8"},      // ╔ -> 200
      {"\xF0\x9F\x98\x80", "\xfa"},  // U+1F600 -> 250
      {"\xE2\x90\x80", ""},          // only at code 0, which is never a key
      {"\xE2\x82\xAC", ""},          // € has no code
      {"\t\x7f", ""},                // control characters are not typed text
      {"a\xC3", "a"},                // cut short
      {"\x80"
       "b",
       "b"},  // stray continuation byte
      {"\xC3"
       "b",
       "b"},                 // lead byte without continuation
      {"\xC0\xA1", ""},      // overlong '!'
      {"\xE0\x80\xA1", ""},  // overlong '!'
      {"\xED\xA0\x80", ""},  // surrogate
      {"x\xC3\xA9y", "x\x82y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(encoder.Encode(c.utf8), c.keys);
  }
}

}  // namespace
}  // namespace bluefern
