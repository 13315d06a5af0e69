#include "platform/terminal/terminal_keys.h"

#include <curses.h>

#include "platform/text/cp437.h"
#include "platform/display/keys.h"
#include "platform/display/terminal_text.h"

namespace bluefern {
namespace {

struct CursesKey {
  int code;
  char byte;     // the key string's one byte, or 0 for an extended key
  int scanCode;  // the extended key's PC scan code
};

constexpr CursesKey kCursesKeys[] = {
    {KEY_UP, 0, kScanUp},
    {KEY_DOWN, 0, kScanDown},
    {KEY_LEFT, 0, kScanLeft},
    {KEY_RIGHT, 0, kScanRight},
    {KEY_HOME, 0, kScanHome},
    {KEY_END, 0, kScanEnd},
    {KEY_PPAGE, 0, kScanPgUp},
    {KEY_NPAGE, 0, kScanPgDn},
    {KEY_IC, 0, kScanInsert},
    {KEY_DC, 0, kScanDelete},
    // The keypad's corners, where a terminal sends them in application mode.
    {KEY_A1, 0, kScanHome},
    {KEY_A3, 0, kScanPgUp},
    {KEY_C1, 0, kScanEnd},
    {KEY_C3, 0, kScanPgDn},
    {KEY_ENTER, kKeyEnter, 0},
    {KEY_BACKSPACE, kKeyBackspace, 0},
    // Shift+Tab is Tab, as in the window.
    {KEY_BTAB, kKeyTab, 0},
};

}  // namespace

std::string KeyFromCurses(int keyCode) {
  for (const CursesKey& key : kCursesKeys) {
    if (key.code != keyCode) continue;
    return key.byte != 0 ? std::string(1, key.byte) : ExtendedKey(key.scanCode);
  }
  if (keyCode >= KEY_F(1) && keyCode <= KEY_F(10)) return ExtendedKey(kScanF1 + keyCode - KEY_F(1));
  return "";
}

std::string KeyFromCharacter(wchar_t ch) {
  switch (ch) {
    case L'\r':
    case L'\n':
      return std::string(1, kKeyEnter);
    case L'\t':
      return std::string(1, kKeyTab);
    case 8:
    case 127:
      return std::string(1, kKeyBackspace);
    default:
      break;
  }
  if (ch > 0 && ch < 32) return std::string(1, static_cast<char>(ch));
  std::string utf8;
  AppendUtf8(utf8, static_cast<char32_t>(ch));
  return Cp437().Encode(utf8);
}

}  // namespace bluefern
