// The country a phone-book entry's Country field names, so that a number written there in
// national form ("(703) 555-0142" with Country "USA") is read in that country's plan rather
// than in the user's.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string_view>

#include "numbers/region.h"

namespace bluefern {

// The country that field (in code page 437, as the phone book holds it, NULs of an unfilled
// field included) names by its ISO 3166-1 alpha-2 or alpha-3 code ("DE", "DEU"), its English
// name, official name or common name ("Germany", "Federal Republic of Germany", "South
// Korea"), as Debian's iso-codes writes them: A to Z in any case, dots left out ("U.S.A."),
// blanks at the ends and doubled inside ignored, a leading "the" too ("The Netherlands"), and
// accented letters as written or without their accents ("Cote d'Ivoire"). Nothing for a
// field that names no country ("", "Bavaria", "UK", whose code is GB).
std::optional<Region> RegionOfCountryField(std::string_view field);

}  // namespace bluefern
