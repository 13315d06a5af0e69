/*
 * Builds one string from a grid of cells, row by row, passing both colours of each cell through
 * TerminalColour. Each cell restates its whole colour state, so none depends on the cell before
 * it.
 */
#include "platform/display/terminal_text.h"

#include "platform/text/cp437.h"

namespace bluefern {

int TerminalColour(int paletteIndex) {
  // Blue and red, cyan and brown (the terminal's yellow) change places.
  static constexpr int kDark[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Bit 3, the bright bit, passes through unchanged: index 9 gives kDark[1] + 8 = 12.
  return kDark[paletteIndex & 7] + (paletteIndex & 8);
}

std::string CellsAsAnsi(const CellScreen& cells) {
  std::string out;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const TerminalCell& cell = cells[row * kTextColumns + col];
      int fg = TerminalColour(cell.fg.Index()), bg = TerminalColour(cell.bg.Index());
      out += "\x1b[0;";
      if (cell.underline) out += "4;";
      out += std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8) + ";" +
             std::to_string(bg < 8 ? 40 + bg : 100 + bg - 8) + "m";
      AppendUtf8(out, cell.ch);
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}

}  // namespace bluefern
