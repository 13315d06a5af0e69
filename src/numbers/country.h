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
// Korea"), its name in any language iso-codes' translations hold ("Deutschland", "México"),
// or a common name of the table's aliases ("UK", "Holland", "Turkey"): letters in any case
// and with or without their accents ("TÜRKIYE", "Cote d'Ivoire"), dots left out ("U.S.A."),
// hyphens taken as blanks, blanks at the ends and doubled inside ignored, a leading "the" too
// ("The Netherlands"). Nothing for a field that names no country ("", "Bavaria"), nor for a
// name that two countries have in two languages.
std::optional<Region> RegionOfCountryField(std::string_view field);

}  // namespace bluefern
