#include "platform/window/sdl_keys.h"

#include "platform/display/keys.h"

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

}  // namespace bluefern
