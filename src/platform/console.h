// The program's standard output and standard error: where the command line's answers
// (--help, --version, an export to "-") and the messages that say why the program stopped or
// restarted go. Only the platform touches the process's streams; everything above writes
// through these.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <ostream>

namespace bluefern {

// Standard output. The stream lives as long as the program.
std::ostream& StandardOutput();
// Standard error, unbuffered, so that a message is out before a crash or a kill.
std::ostream& ErrorOutput();

}  // namespace bluefern
