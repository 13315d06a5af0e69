// Erase: removes the selected entry after the user confirms it in a dialog.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include "main/paging.h"
#include "main/workspace.h"

namespace bluefern {

// Asks "Continue with this Erase ?"; on Y (key or Yes button) removes the selected entry,
// reopens the phone book on its last page and keeps SelRow; on Esc changes nothing. The main
// screen is repainted either way. Pre: an entry is selected and the phone book is open.
void EraseEntry(Workspace& ws, BrowseState& state);

}  // namespace bluefern
