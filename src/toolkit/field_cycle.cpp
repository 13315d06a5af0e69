#include "toolkit/field_cycle.h"

#include "toolkit/choice_wait.h"
#include "toolkit/field_rules.h"

namespace bluefern {

CycleEnd RunFieldCycle(Ui& ui, const CycleButtons& buttons, std::span<CycleField> fields,
                       const CycleHooks& hooks) {
  Platform& platform = ui.platform;
  Framebuffer& fb = ui.fb;
  WaitForRelease(platform);
  DrawButton(fb, buttons.esc, false);
  DrawButton(fb, buttons.save, false);
  platform.MouseShow();
  const int count = static_cast<int>(fields.size());
  int current = 0;
  for (;;) {
    platform.MouseHide();
    DrawButton(fb, buttons.up, false);
    DrawButton(fb, buttons.down, false);
    platform.MouseShow();

    CycleField& field = fields[current];
    int exitCode = 0;
    ui.editor.EditField(field.text, field.mask, field.caseMode, exitCode, kFormExits, field.row,
                        field.col, kFormColours);
    if (hooks.stored) hooks.stored(current);

    if (exitCode == kExitPointer) {
      PointerReading pointer = platform.MouseState();
      platform.MouseHide();
      // Tested in this order; each hit shows its button pressed at once.
      const std::pair<const Button*, int> zones[] = {{&buttons.save, kExitTab},
                                                     {&buttons.esc, kExitEsc},
                                                     {&buttons.up, kExitUp},
                                                     {&buttons.down, kExitDown}};
      for (const auto& [button, code] : zones) {
        if (button->rect.StrictlyContains(pointer.x, pointer.y)) {
          bool arrow = code == kExitUp || code == kExitDown;
          if (!arrow || buttons.arrowPress == ArrowPress::kAtPress) DrawButton(fb, *button, true);
          exitCode = code;
          break;
        }
      }
      WaitForRelease(platform);
      platform.MouseShow();
    }

    switch (exitCode) {
      case kExitEsc:
        platform.MouseHide();
        DrawButton(fb, buttons.esc, true);
        return CycleEnd::kCancelled;
      case kExitTab: {
        std::optional<int> again = hooks.refuseSave ? hooks.refuseSave() : std::nullopt;
        if (again) {
          // A click drew Tab=Save pressed; it did not save.
          platform.MouseHide();
          DrawButton(fb, buttons.save, false);
          platform.MouseShow();
          current = *again;
          break;
        }
        platform.MouseHide();
        DrawButton(fb, buttons.save, true);
        return CycleEnd::kSaved;
      }
      case kExitUp:
        platform.MouseHide();
        DrawButton(fb, buttons.up, true);
        platform.MouseShow();
        current = (current + count - 1) % count;
        break;
      case kExitDown:
      case kExitEnter:
        platform.MouseHide();
        DrawButton(fb, buttons.down, true);
        platform.MouseShow();
        current = (current + 1) % count;
        break;
      default:
        break;  // a click on no button: the same field again, cursor on its first cell
    }
  }
}

}  // namespace bluefern
