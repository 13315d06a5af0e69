/*
 * Folds the Country field to the form of the table's keys, finds it by binary search in the sorted
 * table and makes a Region of the code stored there.
 */
#include "numbers/country.h"

#include <algorithm>
#include <string>

#include "numbers/country_table.h"

namespace bluefern {
namespace {

// The text a name is looked up by; tools/make_countries.py makes the table's keys the same way.
std::string LookupKey(std::string_view field) {
  std::string key;
  bool blank = false;
  for (char c : field) {
    for (const char* folded = kFoldedBytes[static_cast<unsigned char>(c)]; *folded; ++folded) {
      if (*folded == ' ') {
        // A blank is held back until another character follows, so runs shrink to one and blanks
        // at the end vanish.
        blank = !key.empty();
        continue;
      }
      if (blank) key += ' ';
      blank = false;
      key += *folded;
    }
  }
  if (key.starts_with("the ")) key.erase(0, 4);
  return key;
}

std::string_view KeyOf(const CountryKey& entry) {
  return std::string_view(kCountryKeyText + entry.at, entry.size);
}

}  // namespace

std::optional<Region> RegionOfCountryField(std::string_view field) {
  const std::string key = LookupKey(field);
  const CountryKey* end = kCountryKeys + kCountryKeyCount;
  const CountryKey* found = std::lower_bound(
      kCountryKeys, end, key, [](const CountryKey& entry, const std::string& k) {
        return KeyOf(entry) < std::string_view(k);
      });
  // std::lower_bound gives the first key not below the sought one, perhaps another name, so
  // equality is tested too.
  if (found == end || KeyOf(*found) != key) return std::nullopt;
  return Region::FromCode(std::string_view(found->code, 2));
}

}  // namespace bluefern
