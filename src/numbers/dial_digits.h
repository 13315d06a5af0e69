// What the modem is told to dial for a stored number: the digits a person in the user's
// country would dial for it, worked out from that country's dialing plan.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string>
#include <string_view>

#include "numbers/region.h"

namespace bluefern {

// The number to dial for stored (a Phone field or a number from the command line) when the
// user dials from `from`, read where it is written in national form in the plan of country,
// the country of the entry it belongs to (RegionOfCountryField), where the library knows that
// plan, else in from's ("(703) 555-0142" with Country "USA" is 0017035550142 from GB):
// - a number of another country: the international access code of from's plan, the
//   country code and the national number ("+1 212 555 0100" from DE is 0012125550100);
// - a number of from's own country (written with or without its country code): its national
//   form with the trunk prefix where the plan has one ("+49 30 1234567" from DE is 0301234567;
//   within the North American plan the 1, 12125550100), with the carrier code that the number
//   carries where the plan needs one (Brazil's "0 21 11 2345-6789");
// - an extension follows after a "," pause: "(212) 555-0100 x12" from US is 12125550100,12.
// What it gives holds digits, "," and W (wait for dial tone, within access codes such as
// Russia's 8W10) alone. The number comes back trimmed of blanks and otherwise as it is
// written when there is no region, when the library cannot read it (letters, dial
// modifiers, a number the country's plan does not have), or when the plan leaves a choice
// the number does not make (an access code or a carrier to choose, as in Brazil).
std::string DialDigits(std::string_view stored, const std::optional<Region>& from,
                       const std::optional<Region>& country = std::nullopt);

}  // namespace bluefern
