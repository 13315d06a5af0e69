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

SequenceEnd EndOfSequence(std::string_view afterEsc) {
  if (afterEsc.empty()) return SequenceEnd::kIncomplete;
  const char introducer = afterEsc[0];
  if (introducer == 'O') {
    // SS3: one final character.
    if (afterEsc.size() < 2) return SequenceEnd::kIncomplete;
    return afterEsc[1] >= 0x40 && afterEsc[1] <= 0x7E ? SequenceEnd::kComplete
                                                       : SequenceEnd::kBroken;
  }
  if (introducer != '[') return SequenceEnd::kBroken;
  // The Linux console's F1 to F5: ESC [ [ A to E.
  if (afterEsc.size() >= 2 && afterEsc[1] == '[') {
    return afterEsc.size() < 3 ? SequenceEnd::kIncomplete : SequenceEnd::kComplete;
  }
  // CSI: parameter bytes, intermediate bytes, one final byte.
  std::size_t at = 1;
  while (at < afterEsc.size() && afterEsc[at] >= 0x30 && afterEsc[at] <= 0x3F) ++at;
  while (at < afterEsc.size() && afterEsc[at] >= 0x20 && afterEsc[at] <= 0x2F) ++at;
  if (at == afterEsc.size()) return SequenceEnd::kIncomplete;
  return afterEsc[at] >= 0x40 && afterEsc[at] <= 0x7E && at + 1 == afterEsc.size()
             ? SequenceEnd::kComplete
             : SequenceEnd::kBroken;
}

SequenceMeaning MeaningOfSequence(std::string_view afterEsc) {
  auto key = [](std::string k) { return SequenceMeaning{SequenceMeaning::kKey, std::move(k)}; };
  if (EndOfSequence(afterEsc) != SequenceEnd::kComplete) return {};
  const char final = afterEsc.back();
  // The cursor keys, Home and End, and F1 to F4 by letter, in either form (CSI or SS3) and
  // with any modifiers (ESC [ 1 ; 5 A), which the window does not tell apart either.
  if (afterEsc.size() == 3 && afterEsc[1] == '[') {
    if (final >= 'A' && final <= 'E') return key(ExtendedKey(kScanF1 + final - 'A'));
    return {};
  }
  switch (final) {
    case 'A':
      return key(ExtendedKey(kScanUp));
    case 'B':
      return key(ExtendedKey(kScanDown));
    case 'C':
      return key(ExtendedKey(kScanRight));
    case 'D':
      return key(ExtendedKey(kScanLeft));
    case 'H':
      return key(ExtendedKey(kScanHome));
    case 'F':
      return key(ExtendedKey(kScanEnd));
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return key(ExtendedKey(kScanF1 + final - 'P'));
    case 'Z':
      return key(std::string(1, kKeyTab));  // Shift+Tab, as in the window
    case 'M':
      if (afterEsc[0] == 'O') return key(std::string(1, kKeyEnter));  // the keypad's Enter
      return {};
    case '~':
      break;
    default:
      return {};
  }
  int number = 0;
  for (std::size_t at = 1; at < afterEsc.size() && afterEsc[at] >= '0' && afterEsc[at] <= '9';
       ++at) {
    number = number * 10 + (afterEsc[at] - '0');
    if (number > 1000) return {};
  }
  switch (number) {
    case 1:
    case 7:
      return key(ExtendedKey(kScanHome));
    case 2:
      return key(ExtendedKey(kScanInsert));
    case 3:
      return key(ExtendedKey(kScanDelete));
    case 4:
    case 8:
      return key(ExtendedKey(kScanEnd));
    case 5:
      return key(ExtendedKey(kScanPgUp));
    case 6:
      return key(ExtendedKey(kScanPgDn));
    case 200:
      return {SequenceMeaning::kPasteStart, ""};
    case 201:
      return {SequenceMeaning::kPasteEnd, ""};
    default:
      break;
  }
  // F1 to F10: 11 to 15, then 17 to 21 (16 is left out by the terminals' own numbering).
  if (number >= 11 && number <= 15) return key(ExtendedKey(kScanF1 + number - 11));
  if (number >= 17 && number <= 21) return key(ExtendedKey(kScanF1 + 5 + number - 17));
  return {};
}

}  // namespace bluefern
