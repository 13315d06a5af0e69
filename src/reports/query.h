// The Query command: asks where the matches are to go, collects the search texts, scans the
// phone book once from its first entry to its last and hands every match to the match
// browser, the printed list or the labels. The query is one modal sequence drawn over the
// main screen, which the caller repaints afterwards.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kReports);

#include <optional>

#include "numbers/region.h"
#include "reports/query_session.h"
#include "toolkit/ui.h"

namespace bluefern {

// Runs one query. FailureFlag is not read or changed here; it goes on to DialNumber when a
// found entry is dialled, with the region the user dials from. Pre: every file closed, pointer
// hidden. Returns with every file closed, the print run ended and the pointer hidden; a failure
// of a file or the printer throws PlatformFailure for the failure trap.
void RunQuery(Ui& ui, int& FailureFlag, const std::optional<Region>& from);

// The scan of query.search over the phone book, each match going to query.destination.
// Ends with every file closed unless a step that ended the query left them so.
void ScanPhoneBook(QuerySession& query);

}  // namespace bluefern
