// The names and codes by which a Country field may name a country, made from ISO 3166-1 by
// tools/make_countries.py (country_table.cpp). For country.cpp alone.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <cstddef>
#include <string_view>

namespace bluefern {

struct CountryKey {
  std::string_view key;   // as LookupKey makes it (country.cpp), in code page 437
  std::string_view code;  // ISO 3166-1 alpha-2
};

// Sorted by the bytes of key, each key once.
extern const CountryKey kCountryKeys[];
extern const std::size_t kCountryKeyCount;

}  // namespace bluefern
