/*
 * A Country field is reduced to a normalized key and found by binary search in the sorted table,
 * so LookupKey and the table's keys must change together.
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
    if (c == '.') continue;
    if (c == ' ' || c == '\0') {
      // A blank is only noted here and written before the next character, which drops outer blanks
      // and joins inner runs: " U.S.  Virgin " gives "us virgin".
      blank = !key.empty();
      continue;
    }
    if (blank) key += ' ';
    blank = false;
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (key.starts_with("the ")) key.erase(0, 4);
  return key;
}

}  // namespace

std::optional<Region> RegionOfCountryField(std::string_view field) {
  const std::string key = LookupKey(field);
  const CountryKey* end = kCountryKeys + kCountryKeyCount;
  const CountryKey* found = std::lower_bound(
      kCountryKeys, end, key, [](const CountryKey& entry, const std::string& k) {
        return entry.key < k;
      });
  // lower_bound gives the first key not less than the one sought, which may be a different key.
  if (found == end || found->key != key) return std::nullopt;
  return Region::FromCode(found->code);
}

}  // namespace bluefern
