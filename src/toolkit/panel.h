// Bevelled panels: every frame, dialog box and button on the screen is one DrawPanel.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <optional>

#include "platform/display/framebuffer.h"
#include "platform/display/geometry.h"
#include "platform/display/palette.h"

namespace bluefern {

inline constexpr std::nullopt_t kNoShadow = kNoColour;

// A panel on rect, corners included, left < right and top < bottom: a light bevel three
// pixels wide at the top and left, a dark bevel four pixels wide at the bottom and right
// (meeting the light one on the diagonal), a face, an inner outline six pixels in, and,
// unless shadowColour is kNoShadow, an L-shaped shadow six pixels wide outside the right
// and bottom edges.
void DrawPanel(Framebuffer& fb, const Rect& rect, Colour topLeftColour, Colour bottomRightColour,
               Colour fillColour, Colour innerColour, std::optional<Colour> shadowColour);

}  // namespace bluefern
