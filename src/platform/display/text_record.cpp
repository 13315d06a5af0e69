/*
 * Keeps a grid of drawn glyphs, each with its exact pixel position beside its cell. Place fills a
 * cell, Forget empties those whose glyph meets a painted rectangle, and Lift and Drop carry glyphs
 * away and back relative to a corner. Place also widens maxDrift_, on which Forget relies to
 * search only nearby columns.
 */
#include "platform/display/text_record.h"

#include <algorithm>
#include <cstdlib>

#include "platform/display/font_data.h"

namespace bluefern {
namespace {

// Rounds down where plain division rounds towards zero: FloorDiv(-1, 8) is -((1 + 7) / 8) = -1, so
// a pixel left of the screen does not land in column 0. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool Meet(const Rect& a, const Rect& b) { return !a.Intersected(b).IsEmpty(); }

bool Inside(const Rect& inner, const Rect& outer) { return inner.Intersected(outer) == inner; }

}  // namespace

std::uint8_t GlyphMark::Row(int r) const {
  switch (font) {
    case GlyphFont::k8x16:
      return kFont8x16[code][r];
    case GlyphFont::k8x8:
      // Two rows are merged with OR, so a stroke in either one survives: row 3 joins rows 6 and 7.
      return code < 128 ? kFont8x8[code][r]
                        : static_cast<std::uint8_t>(kFont8x16[code][2 * r] |
                                                    kFont8x16[code][2 * r + 1]);
    case GlyphFont::k8x8Tall:
      return GlyphMark{code, fg, bg, GlyphFont::k8x8, at}.Row(r / 2);
  }
  return 0;
}

int TextRecord::NearestColumn(int x) {
  // Half a cell is added before rounding down: x = 11 gives column 1, x = 12 gives column 2.
  return FloorDiv(x + kCellPixelWidth / 2, kCellPixelWidth);
}

int TextRecord::NearestRow(int y, GlyphFont font) {
  int middle = y + (font == GlyphFont::k8x8 ? 4 : 8);
  return FloorDiv(middle, kCellPixelHeight);
}

void TextRecord::Place(int row, int col, const GlyphMark& mark) {
  if (row < 0 || row >= kTextRows || col < 0 || col >= kTextColumns) return;
  cells_[row * kTextColumns + col] = mark;
  // The 1 allows for a glyph that straddles two columns. A glyph at x = 20 put in column 5 gives
  // |2 - 5| + 1 = 4.
  int drift = std::abs(FloorDiv(mark.at.x, kCellPixelWidth) - col) + 1;
  maxDrift_ = std::max(maxDrift_, drift);
}

void TextRecord::Forget(const Rect& painted) {
  // A glyph's pixels lie within a row of its cell, and within maxDrift_ columns.
  int firstRow = std::max(0, FloorDiv(painted.top, kCellPixelHeight) - 1);
  int lastRow = std::min(kTextRows - 1, FloorDiv(painted.bottom, kCellPixelHeight) + 1);
  int firstCol = std::max(0, FloorDiv(painted.left, kCellPixelWidth) - maxDrift_);
  int lastCol = std::min(kTextColumns - 1, FloorDiv(painted.right, kCellPixelWidth) + maxDrift_);
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = firstCol; col <= lastCol; ++col) {
      std::optional<GlyphMark>& cell = cells_[row * kTextColumns + col];
      // The cell range is only a coarse choice; the glyph's own box decides.
      if (cell && Meet(cell->Box(), painted)) cell.reset();
    }
  }
}

std::vector<SavedGlyph> TextRecord::Lift(const Rect& saved) const {
  std::vector<SavedGlyph> lifted;
  const int baseRow = FloorDiv(saved.top, kCellPixelHeight);
  const int baseCol = FloorDiv(saved.left, kCellPixelWidth);
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const std::optional<GlyphMark>& cell = cells_[row * kTextColumns + col];
      if (!cell || !Inside(cell->Box(), saved)) continue;
      GlyphMark mark = *cell;
      mark.at = {mark.at.x - saved.left, mark.at.y - saved.top};
      lifted.push_back({row - baseRow, col - baseCol, mark});
    }
  }
  return lifted;
}

void TextRecord::Drop(Point topLeft, const std::vector<SavedGlyph>& glyphs) {
  const int baseRow = FloorDiv(topLeft.y, kCellPixelHeight);
  const int baseCol = FloorDiv(topLeft.x, kCellPixelWidth);
  for (SavedGlyph saved : glyphs) {
    // The loop variable is a copy, so the caller's glyphs stay relative and can be dropped again.
    saved.mark.at = saved.mark.at + topLeft;
    Place(baseRow + saved.row, baseCol + saved.col, saved.mark);
  }
}

}  // namespace bluefern
