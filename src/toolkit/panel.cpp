/*
 * Paints the panel in a fixed order, light bevel, dark bevel, face, outline and last the optional
 * shadow, so that a later stroke wins wherever two share a pixel.
 */
#include "toolkit/panel.h"

namespace bluefern {

void DrawPanel(Framebuffer& fb, const Rect& rect, Colour topLeftColour, Colour bottomRightColour,
               Colour fillColour, Colour innerColour, std::optional<Colour> shadowColour) {
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  for (int k = 0; k < 3; ++k) fb.DrawLine({l + k, t + k}, {r - k, t + k}, topLeftColour);
  for (int k = 0; k < 3; ++k) fb.DrawLine({l + k, t + 1 + k}, {l + k, b - k}, topLeftColour);
  // Drawn after the light lines, so the corner pixels that both pass through end dark.
  for (int k = 0; k < 4; ++k) fb.DrawLine({r - k, t + k}, {r - k, b - k}, bottomRightColour);
  for (int k = 0; k < 4; ++k) fb.DrawLine({l + k, b - k}, {r - k, b - k}, bottomRightColour);
  // On a rect from 0 to 99 the two bevels leave 3 to 95 for the face.
  fb.FillBox({l + 3, t + 3, r - 4, b - 4}, fillColour);
  fb.DrawBox({l + 6, t + 6, r - 7, b - 7}, innerColour);
  if (shadowColour) {
    fb.FillBox({r + 1, t + 6, r + 6, b}, *shadowColour);
    fb.FillBox({l + 6, b + 1, r + 6, b + 6}, *shadowColour);
  }
}

}  // namespace bluefern
