// The bash completion script, written from the table of options (main/options.h), so that
// what the shell offers is what the program takes: the options, then for each option's
// value what it names (files, folders, serial devices under /dev).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <span>
#include <string>

#include "main/options.h"

namespace bluefern {

// The text of share/bash-completion/completions/bluefern for these options.
std::string BashCompletionScript(std::span<const OptionRow> options);

}  // namespace bluefern
