// The country the user dials from, as an ISO 3166 alpha-2 code (DE, US, JP). It decides how a
// stored number is dialed (the international access code and the trunk prefix of that
// country's dialing plan) and which numbers are national when an import has to shorten them.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string>
#include <string_view>

namespace bluefern {

class Region {
 public:
  // Two ASCII letters in either case, kept in capitals; nothing for any other text. Whether
  // the phone-number library has a dialing plan for it is KnownRegion's question.
  static std::optional<Region> FromCode(std::string_view code);
  const std::string& Code() const { return code_; }
  bool operator==(const Region&) const = default;

 private:
  explicit Region(std::string code) : code_(std::move(code)) {}
  std::string code_;
};

// Whether the phone-number library knows the dialing plan of region. The first call loads
// the library's tables (a few milliseconds).
bool KnownRegion(const Region& region);

// The territory of a locale name as the C library writes it, language[_TERRITORY][.codeset]
// [@modifier]: DE for "de_DE.UTF-8", nothing for "C", "POSIX", "C.UTF-8" or "eo".
std::optional<Region> RegionOfLocaleName(std::string_view name);

}  // namespace bluefern
