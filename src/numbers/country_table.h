// The names and codes by which a Country field may name a country, made from ISO 3166-1 and
// its translations by tools/make_countries.py (country_table.cpp). For country.cpp alone.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <cstddef>
#include <cstdint>

namespace bluefern {

struct CountryKey {
  std::uint32_t at;   // where the key starts in kCountryKeyText
  std::uint8_t size;  // its bytes, in code page 437 as LookupKey (country.cpp) makes it
  char code[2];       // ISO 3166-1 alpha-2
};

extern const char kCountryKeyText[];
// Sorted by the bytes of key, each key once.
extern const CountryKey kCountryKeys[];
extern const std::size_t kCountryKeyCount;

// What each byte of code page 437 is in a key: its letter without accents, in small letters
// (one to three bytes, NUL-ended); a blank for a NUL and a hyphen, nothing for a dot.
extern const char kFoldedBytes[256][4];

}  // namespace bluefern
