// Bitmap text in the code-page-437 fonts. TextAt and TextAtCell draw the 8 x 16 font with a
// foreground and a background colour (-1 leaves that part of each cell unchanged); TextStep
// and TextStepTall draw the 8 x 8 font in one colour, transparent, with a free step from
// glyph to glyph. Texts are byte strings, one glyph per byte. None of them touches the
// pointer: callers hide it around drawing.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <string_view>

#include "platform/framebuffer.h"

namespace bluefern {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kNoColour = -1;

// The text's first cell has its top left pixel at (x, y); x need not be a multiple of 8.
void TextAt(Framebuffer& fb, std::string_view text, int x, int y, int fg, int bg);
// TextAt at the text cell (row, col), both from 1: x = 8 * (col - 1), y = 16 * (row - 1).
void TextAtCell(Framebuffer& fb, std::string_view text, int row, int col, int fg, int bg);
// Draws the 8 x 8 glyphs, the first at (x, y), each next one (dx, dy) further; x and y are
// left at the position after the last glyph. Codes 128 to 255, which the 8 x 8 font lacks,
// are their 8 x 16 glyph squeezed to 8 rows, each pair of rows merged into one.
void TextStep(Framebuffer& fb, std::string_view text, int& x, int& y, int dx, int dy, int colour);
// As TextStep with every glyph row drawn twice, so glyphs stand 16 pixels high.
void TextStepTall(Framebuffer& fb, std::string_view text, int& x, int& y, int dx, int dy,
                  int colour);

}  // namespace bluefern
