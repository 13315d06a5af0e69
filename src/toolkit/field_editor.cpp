#include "toolkit/field_editor.h"

#include "platform/display/pointer_guard.h"
#include "toolkit/field_rules.h"
#include "toolkit/text.h"

namespace bluefern {

FieldEditor::FieldEditor(Platform& platform, ClockDisplay& clock)
    : platform_(platform), ticker_(clock) {}

void FieldEditor::DrawField(const std::string& text, Cell at, Colour fg, Colour bg) {
  PointerHidden hidden(platform_);
  TextAtCell(platform_.Screen(), text, at, fg, bg);
}

std::string FieldEditor::WaitForKey(Cell at, int pos, const FieldColours& colours) {
  // The bar fills the bottom two pixel rows of the cursor's cell.
  const Point cell = at.Right(pos - 1).TopLeft();
  const Rect bar{cell.x, cell.y + kCellHeight - 2, cell.x + kCellWidth - 1,
                 cell.y + kCellHeight - 1};
  int barOn = -1;  // unknown: the field has just been redrawn over the bar
  while (true) {
    // The bar is on for one tick and off for the next; drawing it only when the phase turns
    // keeps the screen unchanged, and the window unpresented, between ticks.
    int on = platform_.Ticks() % 2 == 0 ? 1 : 0;
    if (on != barOn) {
      platform_.Screen().FillBox(bar, on ? colours.editFg : colours.editBg);
      barOn = on;
    }
    // Keys are taken as soon as they are there, so a fast typist is never outrun.
    std::string key = platform_.PollKey();
    if (platform_.MouseState().LeftAlone()) key = std::string(1, kPointerKey);
    if (!key.empty()) return key;

    ticker_.Tick(platform_);
    platform_.Idle();
  }
}

void FieldEditor::EditField(std::string& text, const std::string& mask, int caseMode, int& exitCode,
                            const ExitKeys& exits, Cell at, const FieldColours& colours) {
  exitCode = kExitNone;
  FieldState state{FitToMask(text, mask), 1};
  if (!HasInputCell(mask)) {
    // Nothing can be typed and nowhere can the cursor rest: leave as Esc would.
    text = state.text;
    exitCode = kExitEsc;
    DrawField(text, at, colours.doneFg, colours.doneBg);
    return;
  }
  state.pos = SettleCursor(mask, state.pos);
  while (exitCode == kExitNone) {
    DrawField(state.text, at, colours.editFg, colours.editBg);
    std::string key = WaitForKey(at, state.pos, colours);
    exitCode = ApplyKey(state, mask, caseMode, exits, key);
  }
  text = state.text;
  DrawField(text, at, colours.doneFg, colours.doneBg);
}

}  // namespace bluefern
