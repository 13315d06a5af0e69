// Which glyph stands in which text cell: the record the framebuffer keeps of the texts drawn on
// it, so that a backend that shows characters instead of pixels (the terminal) can show every
// text as the characters it was drawn from.
//
// A text drawn along one line (dy = 0) fills consecutive cells from the cell nearest its first
// glyph, whatever its step from glyph to glyph, so a word stays one word; a glyph's row is the
// one that holds its middle. A glyph stays in the record until something else paints over its
// pixels.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <array>
#include <cstdint>
#include <vector>

namespace bluefern {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 30;
inline constexpr int kCellPixelWidth = 8;
inline constexpr int kCellPixelHeight = 16;

enum class GlyphFont : std::uint8_t {
  k8x16,     // the 8 x 16 font
  k8x8,      // the 8 x 8 font, glyphs 8 pixels high
  k8x8Tall,  // the 8 x 8 font with every row doubled, 16 pixels high
};

// One glyph as drawn: its code, colours (-1 for a part left transparent) and top left pixel.
struct GlyphMark {
  std::uint8_t code = 0;
  std::int8_t fg = -1;
  std::int8_t bg = -1;
  GlyphFont font = GlyphFont::k8x16;
  std::int16_t x = 0;
  std::int16_t y = 0;
  bool present = false;

  int Height() const { return font == GlyphFont::k8x8 ? 8 : 16; }
  // Bit 7 - b of the returned row byte is the glyph's pixel (x + b, y + r), 0 <= r < Height().
  std::uint8_t Row(int r) const;
};

// Marks lifted out of a saved rectangle, positions relative to its top left corner.
struct SavedGlyph {
  int row = 0;  // cell, relative to the cell of the rectangle's top left pixel
  int col = 0;
  GlyphMark mark;
};

class TextRecord {
 public:
  // The glyph in text cell (row, col), from 0; null when the cell shows no glyph.
  const GlyphMark* At(int row, int col) const {
    const GlyphMark& mark = cells_[row * kTextColumns + col];
    return mark.present ? &mark : nullptr;
  }

  // The cell nearest a glyph drawn at (x, y): the one holding the glyph's middle row, and the
  // column nearest its left edge.
  static int NearestColumn(int x);
  static int NearestRow(int y, GlyphFont font);

  // Puts a glyph in a cell (off the grid: ignored), replacing what the cell showed.
  void Place(int row, int col, const GlyphMark& mark);
  // Forgets every glyph with a pixel in the rectangle (corners included, left <= right).
  void Forget(int left, int top, int right, int bottom);

  // The glyphs lying wholly inside the rectangle, for a saved block.
  std::vector<SavedGlyph> Lift(int left, int top, int right, int bottom) const;
  // Puts lifted glyphs back with the rectangle's top left corner at (left, top).
  void Drop(int left, int top, const std::vector<SavedGlyph>& glyphs);

 private:
  std::array<GlyphMark, kTextColumns * kTextRows> cells_{};
  // How many columns a glyph's pixels may lie from its cell: more than one only for texts
  // whose step is not 8, which drift from the cells they fill.
  int maxDrift_ = 1;
};

}  // namespace bluefern
