// A number to dial handed in from outside, on the command line or as a tel: link from a web
// page, a mail or a contacts program: turned into a number written as in the Phone field, or
// refused with the reason, before anything reaches the modem.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include <optional>
#include <string>

namespace bluefern {

struct DialRequest {
  bool accepted = false;
  std::string number;   // when accepted: no longer than the dialing box shows (dial_number.h)
  std::string problem;  // when refused: why, in words for the user
};

// A plain number is taken as it is written, without its outer blanks; a tel: URI as
// NumberOfTelUri reads it. Refused: an empty number, what ReadDialText refuses in a Phone
// field (no digits, a + inside, a letter among digits, a character no number holds, more
// than 15 digits) with its reason, and a number longer than the dialing box shows
// (kDialingBoxCharacters, 27): it never goes into a Phone field, so the field's 14
// characters do not bind it. An extension (x123, ext. 123) and a keypad word are taken as
// the Phone field takes them.
DialRequest ParseDialRequest(const std::string& text);

}  // namespace bluefern
