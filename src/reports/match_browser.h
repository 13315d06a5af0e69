// The match browser: one found entry shown in the search form with its record number, and
// the buttons Next, Dial, Print and Edit, and Esc.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kReports);

#include "reports/query_session.h"

namespace bluefern {

// Shows query.FoundEntry and acts on the user's choice: Next goes on with the scan, Print
// prints the entry as one list entry (ready test included, outside the page count) and goes
// on, Dial dials its Phone field and ends the query, Edit edits it in the form and ends the
// query, Esc ends the query. Pre and post: pointer hidden.
QueryGoes MatchBrowser(QuerySession& query);

}  // namespace bluefern
