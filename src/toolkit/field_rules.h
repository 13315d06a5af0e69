// The decisions of the masked field editor, free of screen and input: which characters a
// mask cell takes, where the cursor may rest, and what one key does to the field. EditField
// (field_editor.h) is the drawing and waiting shell around these.
//
// Positions count cells from 1, as the field's text columns do; pos indexes text[pos - 1].
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <string>
#include <string_view>

namespace bluefern {

// Exit codes of EditField.
inline constexpr int kExitNone = 0;
inline constexpr int kExitUp = 1;
inline constexpr int kExitPgUp = 2;
inline constexpr int kExitDown = 3;
inline constexpr int kExitPgDn = 4;
inline constexpr int kExitEnter = 5;
inline constexpr int kExitTab = 6;
inline constexpr int kExitEsc = 7;
inline constexpr int kExitPointer = 8;

// The one-character key that stands for a left click; typing it ends the edit the same way.
inline constexpr char kPointerKey = static_cast<char>(254);
// Ctrl+Y: blanks every input cell.
inline constexpr char kClearKey = 25;

// The two free-text cells. "#" takes every character and stores blank (32) to "~" (126):
// for text that goes to a modem or is a number. "&" stores the letters of code page 437 as
// well, 128 to 165 (accented Latin letters) and the Greek letters 224 to 235, so that names
// and addresses such as Müller can be typed and corrected.
inline constexpr char kAsciiCell = '#';
inline constexpr char kLetterCell = '&';

// "#", "&", "@", "*", "|" and the digits make input cells; every other mask character is
// shown as it stands and never edited.
bool IsFormatChar(char maskChar);
bool HasInputCell(std::string_view mask);

// Whether a cell with this mask character takes the typed character at all. Taking it does
// not mean storing it: Backspace and 127 erase, and control characters that a cell takes
// (a digit cell takes every code up to its own) do nothing.
bool MaskAccepts(char maskChar, char typed);
// Whether a character the cell takes is stored in it: blank (32) to "~" (126) in every input
// cell, and in a "&" cell also the code page 437 letters. 254 is never stored: it stands for
// a click.
bool MaskStores(char maskChar, char typed);

// The incoming text cut or padded with blanks to the mask's length, then spread over the
// input cells in order with the literals put in their own cells.
std::string FitToMask(std::string_view text, std::string_view mask);

// text without the blanks (byte 32 only) at its ends: a value without the padding that a
// field, a fixed-width record field or a hand-edited settings line gives it.
std::string TrimBlanks(std::string_view text);

// Moves pos off literal cells: forwards first, and back from the end when it runs off the
// field. Past the last cell counts as literal when the mask has literals. The result is
// clamped into 1..N; with at least one input cell it is an input cell.
int SettleCursor(std::string_view mask, int pos);

// The key-enabling flags of EditField; a key is enabled only by a flag of exactly 1.
struct ExitKeys {
  int up = 0;
  int pgUp = 0;
  int down = 0;
  int pgDn = 0;
  int enter = 0;
  int tab = 0;
  int esc = 0;
};

struct FieldState {
  std::string text;  // exactly as long as the mask, literals included
  int pos = 1;       // on an input cell between keys
};

// The effect of one key string ("", one byte, or NUL + scan code) on the field. Returns the
// exit code the key ends the edit with, or kExitNone; in that case the cursor is left settled
// for the next key. caseMode 1 stores letters in upper case, 2 in lower case.
int ApplyKey(FieldState& state, std::string_view mask, int caseMode, const ExitKeys& exits,
             std::string_view key);

}  // namespace bluefern
