// Capability strings of the terminal that ncurses has open, from the terminfo database; kept
// apart because <term.h> defines a macro for every capability name.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <optional>
#include <string>

namespace bluefern {

// The string capability (e.g. "rmcup", or an extended one such as "XM"); nothing when the
// terminal lacks it.
std::optional<std::string> TerminfoString(const char* name);
// The same, with its parameters filled in (tiparm).
std::optional<std::string> TerminfoString(const char* name, int parameter);
std::optional<std::string> TerminfoString(const char* name, int first, int second);

}  // namespace bluefern
