// The query's two opening dialogs: where the matches are to go (Screen, Printer, Labels or
// Esc) and, for labels, the offer to print test labels until the user answers No.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kReports);

#include <optional>

#include "reports/query_session.h"

namespace bluefern {

// Draws the destination dialog over the main screen and waits for a choice, which it shows
// pressed. Nothing for Esc. Pre: pointer hidden; returns with it hidden.
std::optional<Destination> AskDestination(QuerySession& query);

// Asks "Print Test Labels ?" until No; each Yes prints two test labels when the printer is
// ready, and nothing (silently) when it is not. Pre and post: pointer hidden.
void OfferTestLabels(QuerySession& query);

}  // namespace bluefern
