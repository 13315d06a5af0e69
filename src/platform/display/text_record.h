// Which glyph stands in which text cell: the record the framebuffer keeps of the texts drawn on
// it, so that a backend that shows characters instead of pixels (the terminal) can show every
// text as the characters it was drawn from.
//
// A text drawn along one line fills consecutive cells from the cell nearest its first glyph,
// whatever its step from glyph to glyph, so a word stays one word; a glyph's row is the one
// that holds its middle. A glyph stays in the record until something else paints over its
// pixels.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display/geometry.h"
#include "platform/display/palette.h"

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

// One glyph as drawn: its code, colours (kNoColour for a part left transparent) and top left
// pixel.
struct GlyphMark {
  std::uint8_t code = 0;
  std::optional<Colour> fg;
  std::optional<Colour> bg;
  GlyphFont font = GlyphFont::k8x16;
  Point at;

  int Height() const { return font == GlyphFont::k8x8 ? 8 : 16; }
  // The pixels the glyph covers.
  Rect Box() const { return {at.x, at.y, at.x + kCellPixelWidth - 1, at.y + Height() - 1}; }
  // Bit 7 - b of the row byte is the glyph's pixel (at.x + b, at.y + r), 0 <= r < Height().
  // Codes 128 to 255, which the 8 x 8 font lacks, are their 8 x 16 glyph squeezed to 8 rows.
  std::uint8_t Row(int r) const;
};

// A glyph lifted out of a saved rectangle, placed relative to the rectangle's top left corner.
struct SavedGlyph {
  int row = 0;  // the cell, relative to the cell of the rectangle's top left pixel
  int col = 0;
  GlyphMark mark;  // its pixel position relative to that corner
};

class TextRecord {
 public:
  // The glyph in text cell (row, col), both from 0; null when the cell shows no glyph.
  const GlyphMark* At(int row, int col) const {
    const std::optional<GlyphMark>& cell = cells_[row * kTextColumns + col];
    return cell ? &*cell : nullptr;
  }

  // The column nearest a glyph's left edge at x; the row that holds the middle of a glyph of
  // the font drawn from y.
  static int NearestColumn(int x);
  static int NearestRow(int y, GlyphFont font);

  // Puts a glyph in a cell (off the grid: ignored), replacing what the cell showed.
  void Place(int row, int col, const GlyphMark& mark);
  // Forgets every glyph with a pixel in the rectangle (normalized).
  void Forget(const Rect& painted);

  // The glyphs lying wholly inside the rectangle, for a saved block.
  std::vector<SavedGlyph> Lift(const Rect& saved) const;
  // Puts lifted glyphs back with the rectangle's top left corner at topLeft.
  void Drop(Point topLeft, const std::vector<SavedGlyph>& glyphs);

 private:
  std::array<std::optional<GlyphMark>, kTextColumns * kTextRows> cells_{};
  // How many columns a glyph's pixels may lie from its cell: more than one only for texts
  // whose step is not 8, which drift from the cells they fill.
  int maxDrift_ = 1;
};

}  // namespace bluefern
