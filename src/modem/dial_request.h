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

// A plain number is taken as it is written, without its outer blanks. A tel: URI (any case,
// "tel://" too) has its %XX escapes decoded and its visual separators - . ( ) dropped;
// of its ;parameters, ext= is dialled after a pause (",") and the others (phone-context,
// isub, ...) are left out. Refused: an empty number, any character but digits, blanks,
// + - . ( ) * # and the dial modifiers , W P T (w p t are taken as W P T), and a number
// longer than the dialing box shows (kDialingBoxCharacters, 27): it never goes into a Phone
// field, so the field's 14 characters do not bind it.
DialRequest ParseDialRequest(const std::string& text);

// Whether text is written as a tel: URI (the scheme in any case).
bool IsTelUri(const std::string& text);

// The number a tel: URI names, as ParseDialRequest takes it before its checks: escapes
// decoded, the separators - . ( ) dropped, ext= after a ","; "" when no number comes before
// the parameters. Nothing for a broken %-escape. Pre: IsTelUri(uri).
std::optional<std::string> NumberOfTelUri(const std::string& uri);

}  // namespace bluefern
