#include "toolkit/field_cycle.h"

#include "platform/display/pointer_guard.h"
#include "toolkit/choice_wait.h"
#include "toolkit/field_rules.h"

namespace bluefern {
namespace {

// The exit code a click on one of the buttons stands for, that button shown pressed (an
// arrow only with ArrowPress::kAtPress), and the release waited out; exitCode unchanged
// when the click hit none of them.
int ButtonClicked(Platform& platform, Framebuffer& fb, const CycleButtons& buttons, int exitCode) {
  PointerReading pointer = platform.MouseState();
  PointerHidden hidden(platform);
  // Tested in this order; each hit shows its button pressed at once.
  const std::pair<const Button*, int> zones[] = {{&buttons.save, kExitTab},
                                                 {&buttons.esc, kExitEsc},
                                                 {&buttons.up, kExitUp},
                                                 {&buttons.down, kExitDown}};
  for (const auto& [button, code] : zones) {
    if (button->rect.Contains(pointer.at)) {
      bool arrow = code == kExitUp || code == kExitDown;
      if (!arrow || buttons.arrowPress == ArrowPress::kAtPress) DrawButton(fb, *button, true);
      exitCode = code;
      break;
    }
  }
  WaitForRelease(platform);
  return exitCode;
}

// Edits the fields in turn until Tab or Save with nothing refused (returns kExitTab) or Esc
// (kExitEsc). Pre: the pointer shown.
int CycleUntilDone(Ui& ui, const CycleButtons& buttons, std::span<CycleField> fields,
                   const CycleHooks& hooks) {
  Platform& platform = ui.platform;
  Framebuffer& fb = ui.fb;
  const int count = static_cast<int>(fields.size());
  int current = 0;
  for (;;) {
    {
      PointerHidden hidden(platform);
      DrawButton(fb, buttons.up, false);
      DrawButton(fb, buttons.down, false);
    }
    CycleField& field = fields[current];
    int exitCode = 0;
    ui.editor.EditField(field.text, field.mask, field.caseMode, exitCode, kFormExits, field.at,
                        kFormColours);
    if (hooks.stored) hooks.stored(current);
    if (exitCode == kExitPointer) exitCode = ButtonClicked(platform, fb, buttons, exitCode);

    switch (exitCode) {
      case kExitEsc:
        return exitCode;
      case kExitTab: {
        std::optional<int> again = hooks.refuseSave ? hooks.refuseSave() : std::nullopt;
        if (!again) return exitCode;
        // A click drew Tab=Save pressed; it did not save.
        PointerHidden hidden(platform);
        DrawButton(fb, buttons.save, false);
        current = *again;
        break;
      }
      case kExitUp: {
        PointerHidden hidden(platform);
        DrawButton(fb, buttons.up, true);
        current = (current + count - 1) % count;
        break;
      }
      case kExitDown:
      case kExitEnter: {
        PointerHidden hidden(platform);
        DrawButton(fb, buttons.down, true);
        current = (current + 1) % count;
        break;
      }
      default:
        break;  // a click on no button: the same field again, cursor on its first cell
    }
  }
}

}  // namespace

CycleEnd RunFieldCycle(Ui& ui, const CycleButtons& buttons, std::span<CycleField> fields,
                       const CycleHooks& hooks) {
  Platform& platform = ui.platform;
  Framebuffer& fb = ui.fb;
  WaitForRelease(platform);
  DrawButton(fb, buttons.esc, false);
  DrawButton(fb, buttons.save, false);
  PointerShown shown(platform);
  const bool saved = CycleUntilDone(ui, buttons, fields, hooks) == kExitTab;
  shown.End();
  DrawButton(fb, saved ? buttons.save : buttons.esc, true);
  return saved ? CycleEnd::kSaved : CycleEnd::kCancelled;
}

}  // namespace bluefern
