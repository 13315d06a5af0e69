#include "toolkit/field_editor.h"

#include "toolkit/field_rules.h"
#include "toolkit/text.h"

namespace bluefern {
FieldEditor::FieldEditor(Platform& platform, ClockDisplay& clock)
    : platform_(platform), ticker_(clock) {}

void FieldEditor::DrawField(const std::string& text, int row, int col, int fg, int bg) {
  platform_.MouseHide();
  TextAtCell(platform_.Screen(), text, row, col, fg, bg);
  platform_.MouseShow();
}

std::string FieldEditor::WaitForKey(int row, int col, int pos, const FieldColours& colours) {
  int left = kCellWidth * (col + pos - 2);
  int bottom = kCellHeight * row - 1;
  int barOn = -1;  // unknown: the field has just been redrawn over the bar
  while (true) {
    // The bar is on for one tick and off for the next; drawing it only when the phase turns
    // keeps the screen unchanged, and the window unpresented, between ticks.
    int on = platform_.Ticks() % 2 == 0 ? 1 : 0;
    if (on != barOn) {
      platform_.Screen().FillBox(left, bottom - 1, left + kCellWidth - 1, bottom,
                                 on ? colours.editFg : colours.editBg);
      barOn = on;
    }
    // Keys are taken as soon as they are there, so a fast typist is never outrun.
    std::string key = platform_.PollKey();
    if (platform_.MouseState().buttons == kLeftButtonAlone) key = std::string(1, kPointerKey);
    if (!key.empty()) return key;

    ticker_.Tick(platform_);
    platform_.Idle();
  }
}

void FieldEditor::EditField(std::string& text, const std::string& mask, int caseMode, int& exitCode,
                            const ExitKeys& exits, int row, int col, const FieldColours& colours) {
  exitCode = kExitNone;
  FieldState state{FitToMask(text, mask), 1};
  if (!HasInputCell(mask)) {
    // Nothing can be typed and nowhere can the cursor rest: leave as Esc would.
    text = state.text;
    exitCode = kExitEsc;
    DrawField(text, row, col, colours.doneFg, colours.doneBg);
    return;
  }
  state.pos = SettleCursor(mask, state.pos);
  while (exitCode == kExitNone) {
    DrawField(state.text, row, col, colours.editFg, colours.editBg);
    std::string key = WaitForKey(row, col, state.pos, colours);
    exitCode = ApplyKey(state, mask, caseMode, exits, key);
  }
  text = state.text;
  DrawField(text, row, col, colours.doneFg, colours.doneBg);
}

}  // namespace bluefern
