// The phone-number library (and protobuf and ICU under it) is loaded only when a number is
// first read, dialed or stored, so src/numbers/ is built in two parts. What needs the library
// lives in the numbers module (platform/modules.h) as the functions of namespace
// phone_library below; the program's own DialDigits, ShortestStoredForm and KnownRegion
// (library_calls.cpp, declared in dial_digits.h, stored_form.h and region.h, which say what
// they do) load the module on first use and call them through its table of entries.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string>
#include <string_view>

#include "numbers/region.h"

namespace bluefern {

struct NumbersEntries {
  std::string (*dialDigits)(std::string_view stored, const std::optional<Region>& from);
  std::optional<std::string> (*shortestStoredForm)(std::string_view number,
                                                   const std::optional<Region>& region);
  bool (*knownRegion)(const Region& region);
};
inline constexpr char kNumbersEntriesSymbol[] = "bluefern_numbers_entries";

// In the module: the work of the functions of the same names.
namespace phone_library {
std::string DialDigits(std::string_view stored, const std::optional<Region>& from);
std::optional<std::string> ShortestStoredForm(std::string_view number,
                                              const std::optional<Region>& region);
bool KnownRegion(const Region& region);
}  // namespace phone_library

}  // namespace bluefern
