// The locale the user's environment sets for telephone numbers, which says where the user
// dials from.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>

namespace bluefern {

// The name of the locale that the C library takes from the environment for its telephone
// category (LC_ALL, else LC_TELEPHONE, else LANG; LOCPATH may name where locales are kept),
// such as "de_DE.UTF-8". Empty when the environment names a locale that is not installed.
std::string TelephoneLocaleName();

}  // namespace bluefern
