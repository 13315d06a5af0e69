#include "toolkit/button.h"

#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {

void DrawButton(Framebuffer& fb, const Button& button, bool pressed) {
  const Rect& r = button.rect;
  DrawPanel(fb, r.left, r.top, r.right, r.bottom, pressed ? kBevelDark : button.light,
            pressed ? button.light : kBevelDark, button.fill, button.outline, kNoShadow);
  int labelColour = pressed ? button.light : kBlack;
  if (button.font == LabelFont::kCells) {
    TextAt(fb, button.label, button.labelX, button.labelY, labelColour, button.fill);
  } else {
    int x = button.labelX, y = button.labelY;
    TextStep(fb, button.label, x, y, button.labelStep, 0, labelColour);
  }
  if (!pressed && button.markX >= 0) {
    fb.FillBox(button.markX, button.markY, button.markX + button.markWidth - 1, button.markY + 1,
               kBlack);
  }
}

}  // namespace bluefern
