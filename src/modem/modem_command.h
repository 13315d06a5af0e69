// What may be sent to the modem of a setting or a number: never a control byte, which would
// end a command line early and slip in one of its own.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include <string>

namespace bluefern {

// text without its bytes below 32 and 127.
std::string Sendable(const std::string& text);

}  // namespace bluefern
