// The platform's ways of leaving a running command early.
//
// PlatformFailure is the one exception type for every failure the machine reports (a file that
// cannot be opened, read, written, deleted or renamed, a device that cannot be opened). Only the
// main sequence catches it; everything else lets it pass, releasing resources on the way.
// QuitRequested is thrown at a wait point when the user closes the window, a signal asks the
// program to stop, or a script ends; the main sequence ends the program as Esc would.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <stdexcept>
#include <string>

namespace bluefern {

class PlatformFailure : public std::runtime_error {
 public:
  explicit PlatformFailure(const std::string& what) : std::runtime_error(what) {}
};

// Throws PlatformFailure naming the operation, the path and the system's reason (errno).
[[noreturn]] void ThrowSystemFailure(const std::string& operation, const std::string& path);

struct QuitRequested {};

// A wait for input found the pointer's level off the top: some hide lacks its show. Thrown
// at the wait point of a scripted run, so that a test driving the screens fails there.
class PointerLevelError : public std::logic_error {
 public:
  explicit PointerLevelError(const std::string& what) : std::logic_error(what) {}
};

// A programming error, not a machine fault: says what and stops the program at once.
[[noreturn]] void ProgrammingError(const std::string& what);

}  // namespace bluefern
