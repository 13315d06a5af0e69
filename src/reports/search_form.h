// The search form: the record form's frame, labels and field places, in which the user types
// a text to look for in any of the ten fields; and the same form editing a found entry, which
// is then written back in its place in the phone book.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kReports);

#include "reports/query_session.h"

namespace bluefern {

// Draws the form with ten empty fields and runs the field cycle. On Save (Tab or Tab=Save)
// the ten texts, trimmed of blanks at their ends, are in query.search and it returns true;
// on Esc it returns false. Pre and post: pointer hidden.
bool RunSearchForm(QuerySession& query);

// Edits query.FoundEntry, shown in the form, with the field cycle. Save writes it back as
// entry query.ScanRecord, every field from the form trimmed and padded with blanks; Esc
// writes nothing. Pre: files closed, pointer hidden. Leaves every file closed.
void EditFoundEntry(QuerySession& query);

}  // namespace bluefern
