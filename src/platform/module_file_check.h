// Whether a module's file may be loaded. Loading a shared library runs its code (its
// constructors run inside dlopen, before any version check can refuse it), so a module is
// code the program trusts as its own: the file and every folder on its way must belong to
// root or to the user running the program and be writable by nobody else, or another user of
// the machine could have put code there that runs with this user's rights (root's, for an
// install run by root). A folder others may write to is taken only when it is sticky (/tmp),
// where they cannot rename or remove what is not theirs. The file must also be whole: the
// loader maps its segments and would die of SIGBUS reading past the end of a file cut short
// by an interrupted install or copy.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>

namespace bluefern {

// Why the module file at path must not be loaded, as the part of a message after its name
// ("it belongs to bob (uid 1001), not to you or root"), or "" when it may. A missing file is
// left to the loader to report. Symbolic links on the way are followed, each one checked as
// a file is. Touches nothing.
std::string ModuleFileProblem(const std::string& path);

}  // namespace bluefern
