// The phone-number library (and protobuf and ICU under it) is loaded only when a number is
// first read, dialed or stored, so src/numbers/ is built in two parts (see CMakeLists.txt).
// The numbers module (platform/modules.h) is built from what needs the library
// (library_number.cpp, dial_digits.cpp, stored_form.cpp, known_region.cpp) with the folder's
// plain rules, and defines DialDigits, ShortestStoredForm and KnownRegion for itself, hidden
// from the program. The program's own definitions of the same functions (library_calls.cpp;
// dial_digits.h, stored_form.h and region.h say what they do) load the module on first use
// and call the module's through this table of its entries.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string>
#include <string_view>

#include "numbers/dial_digits.h"
#include "numbers/region.h"

namespace bluefern {

struct NumbersEntries {
  DialedNumber (*dialDigits)(std::string_view stored, const DialContext& context);
  std::optional<std::string> (*shortestStoredForm)(std::string_view number,
                                                   const std::optional<Region>& region,
                                                   const std::optional<Region>& country);
  bool (*knownRegion)(const Region& region);
};
inline constexpr char kNumbersEntriesSymbol[] = "bluefern_numbers_entries";

}  // namespace bluefern
