// What the scan does with each match when the query goes to the printer: the list step
// (list entries, five to a page of 66 lines) and the label step (one six-line label per
// match). Both look for Esc once, before the match's output, and end the query on it; a run
// of entries that do not match, or an entry being printed, is not interrupted.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kReports);

#include "reports/query_session.h"

namespace bluefern {

// Shows query.FoundEntry with "Printing. Please Wait !", starts a new page (six empty lines,
// sent without a ready test) when the last one holds five entries, prints the entry when
// the printer is ready and counts it on the page either way.
QueryGoes ListStep(QuerySession& query);

// Shows query.FoundEntry with "Printing. Please Wait !" and prints its label, with no ready
// test: a printer that cannot take it fails.
QueryGoes LabelStep(QuerySession& query);

}  // namespace bluefern
