// The pick-list menu: a framed, titled list of items with a selection bar and a bar of four
// buttons (up arrow, down arrow, Enter, Esc). The bar moves by the arrow keys or the arrow
// buttons (held, they repeat), the window scrolls when the items outnumber its rows, and the
// screen under the menu is put back on return unless the caller asks otherwise.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <string>
#include <vector>

#include "platform/platform.h"
#include "toolkit/button.h"
#include "toolkit/clock_ticker.h"

namespace bluefern {

// Where a pick list lies on the screen, worked out from its arguments: the frame, the
// button bar, the rectangle saved under it and the four buttons.
struct PickListLayout {
  int x0 = 0, y0 = 0;  // left of the items; top of the button bar
  int visible = 0;     // item rows shown
  Rect frame, bar, saved;
  Button up, down, enter, esc;
};
// items n (at least 1), width w (the length of item 1) and the rows and column of the call.
PickListLayout LayOutPickList(int n, int w, int topRow, int leftCol, int bottomRow);

// Shows items[0..choice-1] (choice = n on entry) under title, the first item on text row
// topRow from column leftCol + 1, the window ending above bottomRow, and waits. Enter (key or
// button) sets choice to the chosen item's number from 1, picked to its text without leading
// blanks and status to 1; Esc sets choice and status to 0 and leaves picked alone. With status
// -1 on entry the menu stays on the screen afterwards, otherwise the screen under it is
// restored. Returns with the pointer hidden. The clock is kept current while it waits.
void PickList(Platform& platform, ClockDisplay& clock, const std::vector<std::string>& items,
              const std::string& title, int& choice, std::string& picked, int& status, int topRow,
              int leftCol, int bottomRow);

}  // namespace bluefern
