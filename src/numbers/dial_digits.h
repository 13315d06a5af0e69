// What the modem is told to dial for a stored number: the digits a person in the user's
// country would dial for it, worked out from that country's dialing plan; where the program
// cannot be sure of them, the number as written and why; where the number cannot be dialed at
// all, why not.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string>
#include <string_view>

#include "numbers/region.h"

namespace bluefern {

// Where the number is dialed from and what its entry says of it.
struct DialContext {
  std::optional<Region> from;       // the user's country
  std::optional<Region> country;    // the country the entry's Country names (RegionOfCountryField)
  std::string unknownCountry;       // the entry's Country, when it is filled but names no country
  std::string internationalPrefix;  // the user's own access code abroad; empty: the plan's
};

struct DialedNumber {
  enum class How { kByPlan, kAsWritten, kRefused };
  How how = How::kRefused;
  std::string digits;  // what the modem is given; empty when refused
  std::string note;    // kAsWritten: why it could not be sure, in at most kAsWrittenNote
                       // characters; kRefused: why nothing is dialed
};

// The dialing box has one line for the reason a number went out as written, after "As written: ".
inline constexpr std::size_t kAsWrittenNote = 43;

// The number to dial for stored (a Phone field or a number from the command line), taken apart
// by ReadDialText (a refusal there is this one's):
// - a number of another country: the international access code (context.internationalPrefix,
//   else the plan's, else the code most of the country's lines take where the plan leaves a
//   choice: KR 001, SG 001, IL 00, ...), the country code and the national number ("+1 212
//   555 0100" from DE is 0012125550100); refused where no code is known, rather than a +
//   that a modem would skip;
// - a number of from's own country (written with or without its country code): its national
//   form with the trunk prefix where the plan has one ("+49 30 1234567" from DE is 0301234567;
//   within the North American plan the 1, 12125550100; France and its overseas departments
//   share one plan), with the carrier code that the number carries where the plan needs one;
// - a number in national form is read in the plan of context.country where the library knows
//   it, else in from's; one written with 00 where from's plan uses 00 for nothing is read as
//   international ("0049 30 1234567" from US is 01149301234567);
// - a service code in front stays in front, what follows a pause follows it as written
//   (pauses, a PIN), an extension follows after a "," ("(212) 555-0100 x12" from US is
//   12125550100,12), a keypad word is dialed as its digits.
// As written (AsWritten, a + in front as the access code, refused where none is known), with
// the reason: no region; a number the plan does not have; one in national form that lacks the
// trunk prefix its plan writes (a local number: "891 2345" in DE); one whose entry names no
// country (context.unknownCountry); dial modifiers; a plan that leaves a choice the number does
// not make (Brazil's carrier).
DialedNumber DialDigits(std::string_view stored, const DialContext& context);

}  // namespace bluefern
