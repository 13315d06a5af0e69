/*
 * Draws a button in layers, the bevelled panel first and the label over it, with the hot-key mark
 * added last and only while raised.
 */
#include "toolkit/button.h"

#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {

void DrawButton(Framebuffer& fb, const Button& button, bool pressed) {
  DrawPanel(fb, button.rect, pressed ? kBevelDark : button.light,
            pressed ? button.light : kBevelDark, button.fill, button.outline, kNoShadow);
  const Colour labelColour = pressed ? button.light : kBlack;
  if (button.font == LabelFont::kCells) {
    TextAt(fb, button.label, button.labelAt, labelColour, button.fill);
  } else {
    Point at = button.labelAt;
    TextStep(fb, button.label, at, {button.labelStep, 0}, labelColour);
  }
  if (!pressed && button.markAt) {
    const Point mark = *button.markAt;
    // Both corners are inside the box: a mark 8 wide at x 100 covers 100 to 107.
    fb.FillBox({mark.x, mark.y, mark.x + button.markWidth - 1, mark.y + 1}, kBlack);
  }
}

}  // namespace bluefern
