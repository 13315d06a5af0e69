/*
 * Works out what one key does to a masked field, keeping nothing between calls but the caller's
 * FieldState. FitToMask builds the starting text; ApplyKey then sends a single byte through the
 * exit and typing rules, or a NUL pair through the scan code rules. Those helpers may leave pos on
 * a literal or one past the end, and SettleCursor, run last, brings it back. The mask must have an
 * input cell, which HasInputCell tells beforehand.
 */
#include "toolkit/field_rules.h"

#include <algorithm>

#include "platform/display/keys.h"

namespace bluefern {
namespace {

int Length(std::string_view mask) { return static_cast<int>(mask.size()); }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A cell outside the field is never an input cell.
bool IsInputCell(std::string_view mask, int pos) {
  return pos >= 1 && pos <= Length(mask) && IsFormatChar(mask[pos - 1]);
}

bool IsLiteralCell(std::string_view mask, int pos) {
  return pos >= 1 && pos <= Length(mask) && !IsFormatChar(mask[pos - 1]);
}

// Stops at the last cell without testing it, so the result is an input cell only if the mask has
// one.
int FirstInputCell(std::string_view mask) {
  int pos = 1;
  while (pos < Length(mask) && !IsInputCell(mask, pos)) ++pos;
  return pos;
}

char ApplyCase(char c, int caseMode) {
  if (caseMode == 1 && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (caseMode == 2 && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

// Blanks the cell under the cursor, then steps left onto the previous input cell; from the
// first input cell it comes back to it.
void Erase(FieldState& state, std::string_view mask) {
  if (state.pos <= 1) return;
  if (IsInputCell(mask, state.pos)) {
    state.text[state.pos - 1] = ' ';
    --state.pos;
  }
  while (state.pos > 0 && IsLiteralCell(mask, state.pos)) --state.pos;
  // Only literals stood to the left: with mask "(##)", erasing at 2 blanks that cell, runs down to
  // 0 and returns to 2.
  if (state.pos == 0) state.pos = FirstInputCell(mask);
}

// Storing may push pos one past the last cell; ApplyKey settles it before the next key indexes the
// mask.
void Type(FieldState& state, std::string_view mask, int caseMode, char c) {
  if (!IsInputCell(mask, state.pos) || !MaskAccepts(mask[state.pos - 1], c)) return;
  if (MaskStores(mask[state.pos - 1], c)) {
    state.text[state.pos - 1] = ApplyCase(c, caseMode);
    ++state.pos;
  } else if (c == kKeyBackspace || c == kKeyRubout) {
    Erase(state, mask);
  }
}

void MoveLeft(FieldState& state, std::string_view mask) {
  if (state.pos <= 1) return;
  --state.pos;
  while (state.pos >= 1 && IsLiteralCell(mask, state.pos)) --state.pos;
  if (state.pos < 1) state.pos = FirstInputCell(mask);
}

// The exit keys are tested before typing. One whose flag is off falls through to Type, where a
// control character is never stored.
int ApplyOneChar(FieldState& state, std::string_view mask, int caseMode, const ExitKeys& exits,
                 char c) {
  if (c == kKeyEnter && exits.enter == 1) return kExitEnter;
  if (c == kKeyTab && exits.tab == 1) return kExitTab;
  if (c == kClearKey) {
    for (int pos = 1; pos <= Length(mask); ++pos) {
      if (IsInputCell(mask, pos)) state.text[pos - 1] = ' ';
    }
    // Cell 1 may be a literal; returning kExitNone makes ApplyKey move the cursor on to an input
    // cell.
    state.pos = 1;
    return kExitNone;
  }
  if (c == kKeyEsc && exits.esc == 1) return kExitEsc;
  if (c == kPointerKey) return kExitPointer;
  Type(state, mask, caseMode, c);
  return kExitNone;
}

int ApplyExtended(FieldState& state, std::string_view mask, const ExitKeys& exits, int scanCode) {
  switch (scanCode) {
    case kScanLeft:
      MoveLeft(state, mask);
      break;
    case kScanRight:
      // No bound is needed here: at the end of "##/##" pos becomes 6 and settles back to 5.
      ++state.pos;
      break;
    case kScanHome:
      state.pos = 1;
      break;
    case kScanEnd:
      state.pos = Length(mask);
      break;
    case kScanUp:
      if (exits.up == 1) return kExitUp;
      break;
    case kScanPgUp:
      if (exits.pgUp == 1) return kExitPgUp;
      break;
    case kScanDown:
      if (exits.down == 1) return kExitDown;
      break;
    case kScanPgDn:
      if (exits.pgDn == 1) return kExitPgDn;
      break;
    default:
      break;
  }
  return kExitNone;
}

}  // namespace

bool IsFormatChar(char maskChar) {
  return maskChar == kAsciiCell || maskChar == kLetterCell || maskChar == '@' || maskChar == '*' || maskChar == '|' ||
         (maskChar >= '0' && maskChar <= '9');
}

bool HasInputCell(std::string_view mask) {
  return std::any_of(mask.begin(), mask.end(), IsFormatChar);
}

bool MaskAccepts(char maskChar, char typed) {
  switch (maskChar) {
    case kAsciiCell:
    case kLetterCell:
      return true;
    case '@':
      return IsLetter(typed) || typed == ' ' || typed == kKeyBackspace;
    case '*':
      return typed == 'Y' || typed == 'y' || typed == 'N' || typed == 'n' || typed == ' ';
    case '|':
      return typed == 'M' || typed == 'm' || typed == 'F' || typed == 'f' || typed == ' ';
    default:
      // A digit cell takes every code up to its own: the lower digits, the blank and the
      // punctuation below "0", and the control characters (Backspace among them).
      if (maskChar >= '0' && maskChar <= '9') {
        // Compared unsigned, as codes from 128 up would be negative in a signed char and pass as
        // low. A "1" cell takes "0", "1" and "/", but not "2".
        return static_cast<unsigned char>(typed) <= static_cast<unsigned char>(maskChar);
      }
      return false;
  }
}

bool MaskStores(char maskChar, char typed) {
  unsigned char code = static_cast<unsigned char>(typed);
  if (!IsFormatChar(maskChar) || !MaskAccepts(maskChar, typed)) return false;
  if (code >= 32 && code <= 126) return true;
  return maskChar == kLetterCell && ((code >= 128 && code <= 165) || (code >= 224 && code <= 235));
}

std::string TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The text must come without its literals: "1234" in "##/##" gives "12/34", but "12/34" would give
// "12//3".
std::string FitToMask(std::string_view text, std::string_view mask) {
  std::string raw(text.substr(0, mask.size()));
  raw.resize(mask.size(), ' ');
  std::string merged(mask.size(), ' ');
  std::size_t next = 0;
  for (std::size_t cell = 0; cell < mask.size(); ++cell) {
    merged[cell] = IsFormatChar(mask[cell]) ? raw[next++] : mask[cell];
  }
  return merged;
}

int SettleCursor(std::string_view mask, int pos) {
  int n = Length(mask);
  bool hasLiterals = !std::all_of(mask.begin(), mask.end(), IsFormatChar);
  pos = std::max(pos, 1);
  // From 3 in "##/##" the cursor goes forward to 4. From 5 in "(##)" it runs off the end, restarts
  // at 4 and backs over the bracket to 3. Without literals the loop does nothing and the clamp
  // alone pulls pos in.
  while (pos > n ? hasLiterals : IsLiteralCell(mask, pos)) {
    ++pos;
    if (pos > n) {
      pos = n;
      while (IsLiteralCell(mask, pos)) --pos;
      break;
    }
  }
  return std::clamp(pos, 1, std::max(n, 1));
}

int ApplyKey(FieldState& state, std::string_view mask, int caseMode, const ExitKeys& exits,
             std::string_view key) {
  int exitCode = kExitNone;
  if (key.size() == 1) {
    exitCode = ApplyOneChar(state, mask, caseMode, exits, key[0]);
  } else if (key.size() == 2 && key[0] == '\0') {
    exitCode = ApplyExtended(state, mask, exits, static_cast<unsigned char>(key[1]));
  }
  // On an exit code the cursor stays where it was. An empty or unrecognised key string changes no
  // text and is merely settled.
  if (exitCode == kExitNone) state.pos = SettleCursor(mask, state.pos);
  return exitCode;
}

}  // namespace bluefern
