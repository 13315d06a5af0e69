/*
 * Judges the surroundings from environment variables and standard descriptors alone, without
 * connecting to a display.
 */
#include "platform/session.h"

#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace bluefern {

bool HaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool HaveTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

}  // namespace bluefern
