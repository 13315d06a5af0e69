// A number from another program's file, made to fit the phone book's 14-character Phone field
// without losing a digit where that can be done.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/region.h"

namespace bluefern {

// The shortest form of number that keeps every digit, when number has more than width
// characters: the national digits with their trunk prefix for a number of the user's own
// country ("0170 1234567" in full, 01701234567), else E.164 ("+491701234567"), either followed
// by "x" and the extension. Nothing when the library cannot read number (see DialDigits; with
// no region only numbers written with + are read) or when even that form is longer than width.
// A number that fits as it is written is not asked about.
std::optional<std::string> ShortestStoredForm(std::string_view number, std::size_t width,
                                              const std::optional<Region>& region);

}  // namespace bluefern
