// Bevelled buttons described as data: every button of every screen is a Button in a table,
// drawn raised or pressed by the one routine here, and hit by a strict pointer zone.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <string_view>

#include "platform/framebuffer.h"
#include "platform/palette.h"

namespace bluefern {

struct Rect {
  int left, top, right, bottom;
  // Strictly inside: the border pixels do not belong to the zone.
  bool StrictlyContains(int x, int y) const {
    return left < x && x < right && top < y && y < bottom;
  }
};

// How a button's label is drawn: small 8 x 8 glyphs stepped across the face (TextStep), or
// 8 x 16 cells on the face colour (TextAt), as the arrow and Enter signs are.
enum class LabelFont { kStepped, kCells };

struct Button {
  Rect rect;
  int light;    // top-left bevel when raised, label colour when pressed
  int fill;     // face colour
  int outline;  // inner outline colour
  std::string_view label;
  int labelX, labelY;
  int labelStep;      // x step of the 8 x 8 label glyphs
  int markX = -1;     // left of the hot-key mark, 2 pixels high, under the first letter; -1 none
  int markY = -1;     // top of that mark
  int markWidth = 8;  // a narrow first letter (P, E) has a narrower mark
  LabelFont font = LabelFont::kStepped;
};

inline constexpr int kBevelDark = kDarkGrey;

// Raised: light bevel top-left, dark bevel bottom-right, label in black, hot-key mark drawn.
// Pressed: the bevels exchanged, label in the light colour, the mark left as it is.
void DrawButton(Framebuffer& fb, const Button& button, bool pressed);

}  // namespace bluefern
