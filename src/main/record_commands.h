// The browser's commands on one entry in the record form: More shows the selected entry,
// Change edits it, Insert opens a gap at the selected row and fills in the new entry.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <string_view>

#include "main/paging.h"
#include "main/workspace.h"
#include "store/phone_book.h"

namespace bluefern {

// More: shows page slot selRow until Esc. Returns with the pointer hidden.
void ViewRecord(Workspace& ws, RecordNumber selRow);
// Change: edits the selected entry, writes it back however the editing ended, repaints the
// main screen and moves the selection down. Pre: an entry is selected.
void ChangeCommand(Workspace& ws, BrowseState& state);
// Insert: a blank entry at the selected row (appended on the bottom-of-file row), edited and
// written, then the main screen repainted and the selection moved down. phone: what the new
// entry's Phone field holds before the editing (a caller's number), blank by default.
void InsertRecord(Workspace& ws, BrowseState& state, std::string_view phone = "");

}  // namespace bluefern
