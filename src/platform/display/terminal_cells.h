// The 640 x 480 screen as 80 x 30 character cells of 8 x 16 pixels, for the terminal.
//
// The rule, cell by cell:
// 1. A cell that holds a glyph of a text (text_record.h) shows that character, through the
//    code page 437 table, in the text's colour on the text's background; a transparent
//    text's background is the colour most of the cell's other pixels have, or, where that is
//    the text's own colour, the colour around its glyph. A bar of the
//    text's colour under an 8 x 8 glyph (a button's hot-key mark) underlines it; a bar over the
//    two bottom rows of an opaque glyph in a colour not its background (the field editor's
//    cursor, on) shows the character in reverse video.
// 2. Any other cell is drawn from its pixels, leaving out the pixels of texts (and hot-key
//    marks) that spill into it from a neighbour:
//    - one colour: a blank in that colour;
//    - a block character (halves, lower and left three to five eighths, quadrants) of two of
//      its colours, each at least a third of the cell's pixels, when it gets at most half as
//      many pixels wrong as a blank in the commonest colour: a panel's edge that cuts the
//      cell;
//    - a rarer colour forming lines one or two pixels thin that cross the cell, with the
//      commonest colour on both sides (an outline, a column rule): the line as a box-drawing
//      character in its colour (─ │ and the corners and junctions where lines meet); a line
//      on the cell's edge that goes on beyond it, thicker in all than two pixels, is the edge
//      of a face or a shadow that the grid cuts, not a line;
//    - otherwise a blank in the commonest colour: a bevel or shadow thinner than a third of
//      the cell gives way to the face beside it.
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
  bool reverse = false;  // the field editor's cursor stands on this cell's character

  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

using CellScreen = std::array<TerminalCell, kTextColumns * kTextRows>;

// Converts the cell rows firstRow to lastRow (from 0, both included) into cells; the other
// cells are left as they are.
void ConvertCellRows(const Framebuffer& screen, int firstRow, int lastRow, CellScreen& cells);

// The whole screen as cells.
CellScreen ConvertCells(const Framebuffer& screen);

}  // namespace bluefern
