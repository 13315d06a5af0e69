/*
 * Checks and capitalizes two-letter region codes; the locale reader only cuts out the territory
 * and leaves FromCode to judge it, so "en_" or a longer name gives nothing.
 */
#include "numbers/region.h"

namespace bluefern {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<Region> Region::FromCode(std::string_view code) {
  if (code.size() != 2 || !IsAsciiLetter(code[0]) || !IsAsciiLetter(code[1])) return std::nullopt;
  std::string upper(code);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Region(upper);
}

std::optional<Region> RegionOfLocaleName(std::string_view name) {
  std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  std::string_view territory = name.substr(underscore + 1);
  // With no codeset or modifier the search gives npos, and substr then keeps the whole rest.
  territory = territory.substr(0, territory.find_first_of(".@"));
  return Region::FromCode(territory);
}

}  // namespace bluefern
