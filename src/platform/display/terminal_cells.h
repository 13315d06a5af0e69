// The 640 x 480 screen as 80 x 30 character cells of 8 x 16 pixels, for the terminal.
//
// The rule, cell by cell:
// 1. A cell that holds a glyph of a text (text_record.h) shows that character, through the
//    code page 437 table, in the text's colour on the text's background; a transparent
//    text's background is the colour most of the cell's other pixels have. A bar of the
//    text's colour under the glyph in the same cell (a button's hot-key mark) underlines it.
// 2. Any other cell is drawn from its pixels, leaving out the pixels of texts that spill into
//    it from a neighbour:
//    - one colour: a blank in that colour;
//    - two colours, the rarer one forming lines one or two pixels thin across the cell (an
//      outline, a column rule): the line as a box-drawing character in its colour (─ │ and
//      the corners and junctions where lines meet or end), or as the one-eighth block at
//      that edge (▏ ▕ ▁ ▔) when the line lies on the cell's edge;
//    - otherwise (a bevel, a shadow, a panel's edge, a bar): two of its colours as the block
//      character, among the lower and left eighths (▁ … ▇, ▏ … ▉) and the quadrants (▖ ▗ ▘ ▝
//      ▚), that gets the fewest pixels wrong. Pixels whose colour the neighbouring cell on
//      that side shows anyway count half: so a three-pixel bevel between the surrounding
//      colour and a panel's face is kept, and the face, which the next cell shows, gives way.
// The 16 colours are the terminal's 16 standard colours (the same palette, in the terminal's
// own numbering, is the device's business).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <array>
#include <cstdint>

#include "platform/display/framebuffer.h"
#include "platform/display/palette.h"

namespace bluefern {

struct TerminalCell {
  char32_t ch = U' ';
  Colour fg = kLightGrey;
  Colour bg = kBlack;
  bool underline = false;

  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

using CellScreen = std::array<TerminalCell, kTextColumns * kTextRows>;

// Converts the cell rows firstRow to lastRow (from 0, both included) into cells; the other
// cells are left as they are.
void ConvertCellRows(const Framebuffer& screen, int firstRow, int lastRow, CellScreen& cells);

// The whole screen as cells.
CellScreen ConvertCells(const Framebuffer& screen);

}  // namespace bluefern
