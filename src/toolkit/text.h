// Bitmap text in the code-page-437 fonts. TextAt and TextAtCell draw the 8 x 16 font with a
// foreground and a background colour (kNoColour leaves that part of each cell unchanged);
// TextStep and TextStepTall draw the 8 x 8 font in one colour, transparent, with a free step
// from glyph to glyph. Texts are byte strings, one glyph per byte. None of them touches the
// pointer: callers hide it around drawing.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <optional>
#include <string_view>

#include "platform/display/framebuffer.h"
#include "platform/display/geometry.h"
#include "platform/display/palette.h"

namespace bluefern {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// A text cell of the 80 x 30 grid, row and column both counted from 1.
struct Cell {
  int row = 1;
  int col = 1;

  // The cell's top left pixel: (8 * (col - 1), 16 * (row - 1)).
  constexpr Point TopLeft() const { return {kCellWidth * (col - 1), kCellHeight * (row - 1)}; }
  // The cell n columns further right on the same row.
  constexpr Cell Right(int n) const { return {row, col + n}; }
  friend constexpr bool operator==(Cell, Cell) = default;
};

// The text's first cell has its top left pixel at `at`; at.x need not be a multiple of 8.
void TextAt(Framebuffer& fb, std::string_view text, Point at, std::optional<Colour> fg,
            std::optional<Colour> bg);
// TextAt from the top left pixel of cell.
void TextAtCell(Framebuffer& fb, std::string_view text, Cell cell, std::optional<Colour> fg,
                std::optional<Colour> bg);
// Draws the 8 x 8 glyphs, the first at `at`, each next one `step` further; `at` is left at
// the position after the last glyph. Codes 128 to 255, which the 8 x 8 font lacks, are their
// 8 x 16 glyph squeezed to 8 rows, each pair of rows merged into one.
void TextStep(Framebuffer& fb, std::string_view text, Point& at, Point step, Colour colour);
// As TextStep with every glyph row drawn twice, so glyphs stand 16 pixels high.
void TextStepTall(Framebuffer& fb, std::string_view text, Point& at, Point step, Colour colour);

}  // namespace bluefern
