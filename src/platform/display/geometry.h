// Screen geometry in whole pixels: a point and a rectangle, as every drawing routine, pointer
// zone and pointer reading passes them, and the screen's own size.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <algorithm>

namespace bluefern {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// A pixel position, (0, 0) at the top left of the screen; also a step from one position to
// another (a text's step from glyph to glyph).
struct Point {
  int x = 0;
  int y = 0;

  friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr bool operator==(Point, Point) = default;
};

// A rectangle named by two opposite corners, (left, top) and (right, bottom), both included,
// the way the screen's panels, boxes and zones are given. The drawing routines take the
// corners in any order (Normalized); the other members expect left <= right and top <= bottom.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  // The rectangle with corners a and b, whichever way round they are given.
  static constexpr Rect Spanning(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  constexpr Rect Normalized() const { return Spanning(TopLeft(), BottomRight()); }

  constexpr Point TopLeft() const { return {left, top}; }
  constexpr Point TopRight() const { return {right, top}; }
  constexpr Point BottomLeft() const { return {left, bottom}; }
  constexpr Point BottomRight() const { return {right, bottom}; }
  constexpr int Width() const { return right - left + 1; }
  constexpr int Height() const { return bottom - top + 1; }
  constexpr bool IsEmpty() const { return left > right || top > bottom; }

  // A pointer zone's test: strictly inside, so that the border pixels do not belong to the
  // zone and two zones that share an edge never both take a click on it.
  constexpr bool Contains(Point p) const {
    return left < p.x && p.x < right && top < p.y && p.y < bottom;
  }
  // The pixels both rectangles cover; empty (IsEmpty) when they do not meet.
  constexpr Rect Intersected(const Rect& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Every pixel of the screen, which the drawing routines clip to.
inline constexpr Rect kScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1};

}  // namespace bluefern
