// Bevelled buttons described as data: every button of every screen is a Button in a table,
// drawn raised or pressed by the one routine here, and hit by a strict pointer zone
// (Rect::Contains).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <optional>
#include <string_view>

#include "platform/display/framebuffer.h"
#include "platform/display/geometry.h"
#include "platform/display/palette.h"

namespace bluefern {

// How a button's label is drawn: small 8 x 8 glyphs stepped across the face (TextStep), or
// 8 x 16 cells on the face colour (TextAt), as the arrow and Enter signs are.
enum class LabelFont { kStepped, kCells };

struct Button {
  Rect rect;
  Colour light;    // top-left bevel when raised, label colour when pressed
  Colour fill;     // face colour
  Colour outline;  // inner outline colour
  std::string_view label;
  Point labelAt;  // the label's first glyph's top left pixel
  int labelStep;  // x step of the 8 x 8 label glyphs
  // The hot-key mark's top left, 2 pixels high, under the first letter; none without.
  std::optional<Point> markAt = std::nullopt;
  int markWidth = 8;  // a narrow first letter (P, E) has a narrower mark
  LabelFont font = LabelFont::kStepped;
};

inline constexpr Colour kBevelDark = kDarkGrey;

// Raised: light bevel top-left, dark bevel bottom-right, label in black, hot-key mark drawn.
// Pressed: the bevels exchanged, label in the light colour, the mark left as it is.
void DrawButton(Framebuffer& fb, const Button& button, bool pressed);

}  // namespace bluefern
