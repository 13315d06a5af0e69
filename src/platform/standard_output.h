// The program's standard output and standard error: where the command line's answers
// (--help, --version, an export to "-") and the messages that say why the program stopped or
// restarted go. Only the platform touches the process's streams; everything above writes
// through these. Every write to standard output is checked, and so is the flush and the close
// at the end: a full disk, /dev/full or a reader that went away is a failure named in one
// line, never a success with the text cut short.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstddef>
#include <ostream>
#include <string_view>

namespace bluefern {

// Standard output as a stream, for short answers (--help, --version). The stream lives as
// long as the program; FinishStandardOutput checks what was written through it.
std::ostream& StandardOutput();
// Standard error, unbuffered, so that a message is out before a crash or a kill.
std::ostream& ErrorOutput();

// Writes bytes to standard output, waiting for a slow reader as long as it takes. Returns
// how many were written: all of them, or fewer when a stop signal came while it waited.
// Throws PlatformFailure ("cannot write to standard output: ...") when a write fails.
std::size_t WriteStandardOutput(std::string_view bytes);

// For the end of the program: flushes what the C++ streams and stdio still hold for standard
// output and closes it, each step checked. Returns the status to exit with: status, or 1
// (after saying why on standard error) when something written there was lost.
int FinishStandardOutput(int status);

}  // namespace bluefern
