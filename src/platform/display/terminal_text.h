// Cells as the bytes a terminal is sent: UTF-8 characters and the standard 16-colour SGR
// sequences. For the .ans screenshots (a screen as the terminal backend shows it, which
// `cat` replays in any terminal) and for the terminal backend's own palette order.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>

#include "platform/display/terminal_cells.h"

namespace bluefern {

// The terminal's number (0..15: black, red, green, yellow, blue, magenta, cyan, white, then
// the bright ones) of a palette index, whose order is the PC's (blue before red).
int TerminalColour(int paletteIndex);

// The 80 x 30 cells as text: each row its characters with their colours, ended by a reset and
// CR LF.
std::string CellsAsAnsi(const CellScreen& cells);

}  // namespace bluefern
