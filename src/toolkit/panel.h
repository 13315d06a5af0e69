// Bevelled panels: every frame, dialog box and button on the screen is one DrawPanel.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include "platform/framebuffer.h"

namespace bluefern {

inline constexpr int kNoShadow = -1;

// A panel on (x1, y1)-(x2, y2), corners included, x1 < x2 and y1 < y2: a light bevel three
// pixels wide at the top and left, a dark bevel four pixels wide at the bottom and right
// (meeting the light one on the diagonal), a face, an inner outline six pixels in, and,
// unless shadowColour is kNoShadow, an L-shaped shadow six pixels wide outside the right
// and bottom edges.
void DrawPanel(Framebuffer& fb, int x1, int y1, int x2, int y2, int topLeftColour,
               int bottomRightColour, int fillColour, int innerColour, int shadowColour);

}  // namespace bluefern
