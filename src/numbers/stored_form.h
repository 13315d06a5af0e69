// A number from another program's file, made to fit the phone book's 14-character Phone field
// without losing a digit where that can be done.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string>
#include <string_view>

#include "numbers/region.h"

namespace bluefern {

// The shortest form of number that keeps every digit, for a number too long for the Phone
// field: the national digits with their trunk prefix for a number of the user's own country
// ("0170 1234567" in full, 01701234567), else E.164 ("+491701234567"), either followed by "x"
// and the extension. A number in national form is read in the plan of country, the country
// of the entry it is for, where the library knows that plan, else in region's. Nothing when
// the library cannot read number (see DialDigits; with neither region nor country known
// only numbers written with + are read).
std::optional<std::string> ShortestStoredForm(std::string_view number,
                                              const std::optional<Region>& region,
                                              const std::optional<Region>& country = std::nullopt);

}  // namespace bluefern
