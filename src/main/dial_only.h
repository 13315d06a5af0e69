// Dialing a number handed in from outside (--dial, a tel: link): the usual screen is drawn
// without its list, the dialing box opens over it, and the program ends when the user
// closes the port. The phone book is neither opened nor locked.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <optional>
#include <string>

#include "numbers/region.h"
#include "platform/platform.h"

namespace bluefern {

// Dials number (already checked) from region with DialNumber and the modem parameters of the
// working directory. Returns the exit status: 0 once the port is closed or the user quit, 1
// when the port could not be used (named on standard error).
int DialOnly(Platform& platform, std::string number, const std::optional<Region>& region);

}  // namespace bluefern
