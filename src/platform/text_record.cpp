/*
 * Keeps the grid of glyph marks in step with what is painted. Place enters a mark in a cell,
 * Forget clears the marks whose pixels a rectangle touches, and Lift and Drop carry marks along
 * with a saved block. Cells and pixel positions are kept apart, since a glyph need not lie exactly
 * over its cell; maxDrift_ ties the two together by bounding Forget's search.
 */
#include "platform/text_record.h"

#include <algorithm>
#include <cstdlib>

#include "platform/font_data.h"

namespace bluefern {
namespace {

// Rounds down below zero too, where plain division would round towards zero: -1 / 8 gives -1, not
// 0. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

std::uint8_t GlyphMark::Row(int r) const {
  switch (font) {
    case GlyphFont::k8x16:
      return kFont8x16[code][r];
    case GlyphFont::k8x8:
      // From code 128 up, the small glyph is squeezed from the 8 x 16 font: its row 3 is rows 6
      // and 7 combined.
      return code < 128
                 ? kFont8x8[code][r]
                 : static_cast<std::uint8_t>(kFont8x16[code][2 * r] | kFont8x16[code][2 * r + 1]);
    case GlyphFont::k8x8Tall:
      return GlyphMark{code, fg, bg, GlyphFont::k8x8, x, y, present}.Row(r / 2);
  }
  return 0;
}

// Half a cell is added before dividing, so x = 11 gives column 1 and x = 12 column 2.
int TextRecord::NearestColumn(int x) { return FloorDiv(x + kCellPixelWidth / 2, kCellPixelWidth); }

int TextRecord::NearestRow(int y, GlyphFont font) {
  int middle = y + (font == GlyphFont::k8x8 ? 4 : 8);
  return FloorDiv(middle, kCellPixelHeight);
}

void TextRecord::Place(int row, int col, const GlyphMark& mark) {
  if (row < 0 || row >= kTextRows || col < 0 || col >= kTextColumns) return;
  cells_[row * kTextColumns + col] = mark;
  cells_[row * kTextColumns + col].present = true;
  // The extra one covers a glyph straddling two columns. A glyph at x = 40 placed in column 7
  // gives 3. The maximum never shrinks, so Forget still finds marks placed earlier.
  int drift = std::abs(FloorDiv(mark.x, kCellPixelWidth) - col) + 1;
  maxDrift_ = std::max(maxDrift_, drift);
}

void TextRecord::Forget(int left, int top, int right, int bottom) {
  // A glyph's pixels lie within a row of its cell, and within maxDrift_ columns.
  int firstRow = std::max(0, FloorDiv(top, kCellPixelHeight) - 1);
  int lastRow = std::min(kTextRows - 1, FloorDiv(bottom, kCellPixelHeight) + 1);
  int firstCol = std::max(0, FloorDiv(left, kCellPixelWidth) - maxDrift_);
  int lastCol = std::min(kTextColumns - 1, FloorDiv(right, kCellPixelWidth) + maxDrift_);
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = firstCol; col <= lastCol; ++col) {
      GlyphMark& mark = cells_[row * kTextColumns + col];
      if (!mark.present) continue;
      // The cell range only narrows the search; this tests the glyph's real pixels, 8 wide and
      // Height() high.
      if (mark.x <= right && mark.x + 7 >= left && mark.y <= bottom &&
          mark.y + mark.Height() - 1 >= top) {
        mark.present = false;
      }
    }
  }
}

std::vector<SavedGlyph> TextRecord::Lift(int left, int top, int right, int bottom) const {
  std::vector<SavedGlyph> lifted;
  int baseRow = FloorDiv(top, kCellPixelHeight), baseCol = FloorDiv(left, kCellPixelWidth);
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      GlyphMark mark = cells_[row * kTextColumns + col];
      if (!mark.present || mark.x < left || mark.x + 7 > right || mark.y < top ||
          mark.y + mark.Height() - 1 > bottom) {
        continue;
      }
      // Relative to the corner, so Drop can use another place: lifted at (16, 32), a mark at x =
      // 24 in column 3 becomes x = 8, column 1.
      mark.x = static_cast<std::int16_t>(mark.x - left);
      mark.y = static_cast<std::int16_t>(mark.y - top);
      lifted.push_back({row - baseRow, col - baseCol, mark});
    }
  }
  return lifted;
}

void TextRecord::Drop(int left, int top, const std::vector<SavedGlyph>& glyphs) {
  int baseRow = FloorDiv(top, kCellPixelHeight), baseCol = FloorDiv(left, kCellPixelWidth);
  // Each mark is copied before shifting, so the same list can be dropped again. Place ignores
  // those that land off the grid.
  for (SavedGlyph saved : glyphs) {
    saved.mark.x = static_cast<std::int16_t>(saved.mark.x + left);
    saved.mark.y = static_cast<std::int16_t>(saved.mark.y + top);
    Place(baseRow + saved.row, baseCol + saved.col, saved.mark);
  }
}

}  // namespace bluefern
