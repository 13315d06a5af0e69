// Sort: puts the whole phone book in ascending order of one field chosen from a menu,
// ignoring the case of letters, behind a progress panel whose Esc stops it after the running
// pass. The phone book is ordered in memory and written back once, crash-safely.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include "main/paging.h"
#include "main/workspace.h"

namespace bluefern {

// Closes all files, asks for the field in the "Select Field" menu (Esc there changes
// nothing) and sorts on it. Returns with the pointer hidden and the phone book closed; the
// caller repaints the main screen and reopens the phone book.
void SortByField(Workspace& ws);

}  // namespace bluefern
