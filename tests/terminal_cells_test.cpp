// The screen as terminal cells: texts as their characters in their cells and colours, lines as
// box-drawing characters, bevels kept in the block characters, and the text record following
// what is painted over, saved and put back.
#include "platform/display/terminal_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/display/palette.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

TerminalCell At(const Framebuffer& fb, int row, int col) {
  return ConvertCells(fb)[row * kTextColumns + col];
}

std::string Chars(const Framebuffer& fb, int row, int col, int count) {
  CellScreen cells = ConvertCells(fb);
  std::u32string text;
  for (int i = 0; i < count; ++i) text += cells[row * kTextColumns + col + i].ch;
  std::string out;
  for (char32_t c : text) out += c < 128 ? static_cast<char>(c) : '#';
  return out;
}

TEST(TerminalCellsTest, TextsStandInTheCellsNearestTheirGlyphs) {
  struct Case {
    const char* what;
    int x, y, step;
    bool small;  // the 8 x 8 font, transparent
    int row, col;
  };
  const Case cases[] = {
      {"on the grid", 32, 48, 8, false, 3, 4},
      {"three pixels right of a cell", 35, 48, 8, false, 3, 4},
      {"four pixels right: the next cell", 36, 48, 8, false, 3, 5},
      {"eight pixels low: the next row", 32, 56, 8, false, 4, 4},
      {"small glyphs in the upper half", 40, 80, 10, true, 5, 5},
      {"small glyphs with their middle in the next row", 40, 92, 9, true, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Framebuffer fb;
    fb.Clear(kBlue);
    if (c.small) {
      Point at{c.x, c.y};
      TextStep(fb, "First", at, {c.step, 0}, kLightCyan);
    } else {
      TextAt(fb, "First", {c.x, c.y}, kYellow, kRed);
    }
    // A word stays a word whatever its step: consecutive cells from the first glyph's.
    EXPECT_EQ(Chars(fb, c.row, c.col, 5), "First");
    TerminalCell first = At(fb, c.row, c.col);
    EXPECT_EQ(first.fg, c.small ? kLightCyan : kYellow);
    EXPECT_EQ(first.bg, c.small ? kBlue : kRed);  // a transparent text shows what is under it
    // Where the last glyph spills past the word's cells, none of its strokes are drawn; an
    // opaque text's background there is, as in the window.
    TerminalCell after = At(fb, c.row, c.col + 5);
    EXPECT_EQ(after.bg, kBlue);
    EXPECT_TRUE(after.ch == U' ' || (!c.small && after.fg == kRed && after.ch == U'▍'))
        << "U+" << std::hex << int(after.ch);
  }
}

TEST(TerminalCellsTest, CodePage437IsShownThroughItsUnicodeTable) {
  Framebuffer fb;
  TextAtCell(fb, "\xB0\xB1\xDB\x82\x01", {1, 1}, kWhite, kBlack);
  CellScreen cells = ConvertCells(fb);
  EXPECT_EQ(cells[0].ch, U'░');
  EXPECT_EQ(cells[1].ch, U'▒');
  EXPECT_EQ(cells[2].ch, U'█');
  EXPECT_EQ(cells[3].ch, U'é');
  EXPECT_EQ(cells[4].ch, U'☺');
}

TEST(TerminalCellsTest, TheRecordFollowsWhatIsPaintedOverSavedAndPutBack) {
  Framebuffer fb;
  fb.Clear(kBlack);
  TextAtCell(fb, "Hopper", {10, 11}, kLightGrey, kBlack);
  PixelBlock saved = fb.SaveRect({40, 120, 300, 200});
  // A menu drawn over the text hides it: its cells show the menu's face.
  DrawPanel(fb, {60, 130, 250, 190}, kLightRed, kDarkGrey, kBrown, kBrown, kNoShadow);
  EXPECT_EQ(At(fb, 9, 12), (TerminalCell{U' ', kLightGrey, kBrown, false}));
  // Put back, the text is a text again.
  fb.RestoreRect({40, 120}, saved);
  EXPECT_EQ(Chars(fb, 9, 10, 6), "Hopper");
  // One pixel painted over a glyph is enough to end it.
  fb.SetPixel({84, 150}, kRed);
  EXPECT_NE(At(fb, 9, 10).ch, U'H');
  EXPECT_EQ(At(fb, 9, 11).ch, U'o');
}

TEST(TerminalCellsTest, AHotKeyMarkUnderlinesItsLetter) {
  Framebuffer fb;
  fb.Clear(kLightGrey);
  Point at{528, 179};
  TextStep(fb, "Insert", at, {8, 0}, kBlack);
  fb.FillBox({528, 187, 535, 188}, kBlack);
  TerminalCell mark = At(fb, 11, 66);
  EXPECT_EQ(mark.ch, U'I');
  EXPECT_TRUE(mark.underline);
  EXPECT_FALSE(At(fb, 11, 67).underline);
}

TEST(TerminalCellsTest, ThinLinesAreBoxDrawingWhereverTheyLieInTheCell) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;  // one line, or two when the second is given
    int x3, y3, x4, y4;
    char32_t ch;
  };
  // Every case in the cell of row 5, column 25 (pixels 200..207, 80..95), on black.
  const Case cases[] = {
      {"a rule down the middle", 203, 0, 203, 479, -1, 0, 0, 0, U'│'},
      {"a rule on the cell's left edge", 200, 0, 200, 479, -1, 0, 0, 0, U'▏'},
      {"a rule on its right edge", 207, 0, 207, 479, -1, 0, 0, 0, U'▕'},
      {"a rule across", 0, 92, 639, 92, -1, 0, 0, 0, U'─'},
      {"a rule along its bottom", 0, 95, 639, 95, -1, 0, 0, 0, U'▁'},
      {"a rule down from one across", 0, 92, 639, 92, 203, 92, 203, 479, U'┬'},
      {"a corner", 203, 92, 639, 92, 203, 92, 203, 479, U'┌'},
      {"two rules crossing", 0, 86, 639, 86, 204, 0, 204, 479, U'┼'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Framebuffer fb;
    fb.Clear(kBlack);
    fb.DrawLine({c.x1, c.y1}, {c.x2, c.y2}, kRed);
    if (c.x3 >= 0) fb.DrawLine({c.x3, c.y3}, {c.x4, c.y4}, kRed);
    TerminalCell cell = At(fb, 5, 25);
    EXPECT_EQ(cell.ch, c.ch);
    EXPECT_EQ(cell.fg, kRed);
    EXPECT_EQ(cell.bg, kBlack);
  }
}

TEST(TerminalCellsTest, BevelsKeepTheirColoursRaisedAndPressed) {
  // Each edge of a button shows its bevel's colour, though the bevel is only three or four
  // pixels of the cell's sixteen rows; the pressed look swaps them as the window does.
  struct Case {
    const char* what;
    int row, col;
    bool dark;
  };
  const Case edges[] = {
      {"top edge: 2 rows outside, 3 of bevel, 11 of face", 8, 58, false},
      {"left edge", 10, 55, false},
      {"right edge", 10, 64, true},
      {"bottom edge: 5 rows of face, 4 of bevel, 7 outside", 12, 58, true},
  };
  for (bool pressed : {false, true}) {
    Framebuffer fb;
    fb.Clear(kBlack);
    Colour light = pressed ? kDarkGrey : kLightRed, dark = pressed ? kLightRed : kDarkGrey;
    DrawPanel(fb, {440, 130, 520, 200}, light, dark, kRed, kRed, kNoShadow);
    for (const Case& c : edges) {
      SCOPED_TRACE(std::string(c.what) + (pressed ? ", pressed" : ", raised"));
      TerminalCell cell = At(fb, c.row, c.col);
      Colour bevel = c.dark ? dark : light;
      EXPECT_TRUE(cell.fg == bevel || cell.bg == bevel)
          << "U+" << std::hex << int(cell.ch) << " " << std::dec << cell.fg << " on " << cell.bg;
    }
    // The face inside is a plain blank in the face's colour.
    EXPECT_EQ(At(fb, 10, 60), (TerminalCell{U' ', kLightGrey, kRed, false}));
  }
}

}  // namespace
}  // namespace bluefern
