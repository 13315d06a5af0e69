// What the program was started in, for choosing its screen: a desktop display to open a window
// on, a terminal on standard input and output.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

namespace bluefern {

// An X11 or Wayland display is named in the environment.
bool HaveDisplay();
// Standard input and output are both a terminal.
bool HaveTerminal();

}  // namespace bluefern
