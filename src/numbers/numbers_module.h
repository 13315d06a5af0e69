// The phone-number library (and protobuf and ICU under it) is loaded only when a number is
// first read, dialed or stored, so src/numbers/ is built in two parts (see CMakeLists.txt).
// The numbers module (platform/modules.h) is built from what needs the library
// (library_number.cpp, dial_digits.cpp, stored_form.cpp, known_region.cpp) with the folder's
// plain rules; its workers LibraryDialDigits, LibraryShortestStoredForm and
// LibraryKnownRegion (below) do what DialDigits, ShortestStoredForm and KnownRegion promise
// (dial_digits.h, stored_form.h, region.h). Those three are the program's side alone
// (library_calls.cpp): they load the module on first use and call its workers through this
// table of its entries.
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

// The module's workers, hidden in it (the program reaches them through NumbersEntries alone).
DialedNumber LibraryDialDigits(std::string_view stored, const DialContext& context);
std::optional<std::string> LibraryShortestStoredForm(std::string_view number,
                                                     const std::optional<Region>& region,
                                                     const std::optional<Region>& country);
bool LibraryKnownRegion(const Region& region);

}  // namespace bluefern
