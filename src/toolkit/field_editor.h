// The masked single-line field editor of the forms: edits one text field in place on the
// screen, blinks its own cursor, keeps the main screen's clock current while it waits and
// hands a left click back to the caller.
//
// The mask gives the field its length, one cell per character: "#" takes any printable ASCII
// character, "&" the code page 437 letters as well, a digit d the codes up to d (digits 0..d, blank, "!" to "/"), "@" letters and
// blank, "*" Y/N and blank, "|" M/F and blank; any other mask character is a literal shown in
// its cell and skipped by the cursor. Typing overwrites; past the last cell it keeps
// replacing the last character. Backspace blanks the cell under the cursor and moves left,
// Left/Right/Home/End move, Ctrl+Y blanks every input cell.
//
// Exit codes (a key ends the edit only when its flag is exactly 1; otherwise it is ignored,
// or typed when it is Enter, Tab or Esc): 1 Up, 2 PgUp, 3 Down, 4 PgDn, 5 Enter, 6 Tab,
// 7 Esc, 8 the left button alone (always; also a typed character 254). After 8 the caller
// reads MouseState itself; the editor does not wait for the release. Esc does not undo.
//
// A mask that is empty or has no input cell cannot be edited: EditField then fits the text
// to it, draws the field once in the done colours and returns at once with exit code 7, as
// if Esc had been pressed.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <string>

#include "platform/display/palette.h"
#include "platform/platform.h"
#include "toolkit/clock_ticker.h"
#include "toolkit/field_rules.h"
#include "toolkit/text.h"

namespace bluefern {

struct FieldColours {
  Colour editBg;  // background while editing; the cursor bar's off colour
  Colour editFg;  // foreground while editing; the cursor bar's on colour
  Colour doneBg;  // the final drawing
  Colour doneFg;
};

// What every form of the program passes: Up, Down, Enter, Tab and Esc end the edit, PgUp and
// PgDn do not; yellow on red while editing, black on light grey afterwards.
inline constexpr ExitKeys kFormExits{1, 0, 1, 0, 1, 1, 1};
inline constexpr FieldColours kFormColours{kRed, kYellow, kLightGrey, kBlack};

class FieldEditor {
 public:
  FieldEditor(Platform& platform, ClockDisplay& clock);

  // text: in, the values of the input cells in order (cut or padded to fit); out, the whole
  // field, mask-length, literals included. The field starts at text cell `at`.
  // Pre: the pointer shown, as for every wait for input. May let QuitRequested pass from the
  // wait point.
  void EditField(std::string& text, const std::string& mask, int caseMode, int& exitCode,
                 const ExitKeys& exits, Cell at, const FieldColours& colours);

 private:
  void DrawField(const std::string& text, Cell at, Colour fg, Colour bg);
  // Waits, blinking the cursor bar under the cell of position pos, until a key or a left
  // click is there; returns its key string (a click as kPointerKey).
  std::string WaitForKey(Cell at, int pos, const FieldColours& colours);

  Platform& platform_;
  ClockTicker ticker_;  // kept from one call to the next
};

}  // namespace bluefern
