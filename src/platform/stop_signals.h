// SIGINT, SIGTERM and SIGHUP ask the program to stop. The handler only notes the signal; the
// program stops where it is safe to: at a wait point (Platform::Idle), or in a wait for a peer
// (a printer, a print command, the modem, standard output), which gives up at once. Work in
// progress (a rewrite of the phone book, an import) is never cut off halfway, so the files are
// whole and no scratch file is left when the program ends.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>

namespace bluefern {

// Installs the handlers, without SA_RESTART so that a blocking call returns to its loop to
// look; a signal that was ignored when the program started (nohup) stays ignored. Ignores
// SIGPIPE: a reader that went away is a failed write with a message, not a silent end.
void CatchStopSignals();

// True once a stop signal has come.
bool StopRequested();

// "SIGTERM" and so on for the first stop signal that came; "" before any.
std::string StopSignalName();

// How long a wait for a peer may sleep before it looks at the stop signals again.
inline constexpr int kStopCheckMs = 50;

}  // namespace bluefern
