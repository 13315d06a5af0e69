// A phone number written as a tel: URI (RFC 3966), as web pages, mails and contacts programs
// hand one over.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string>

namespace bluefern {

// Whether text is written as a tel: URI (the scheme in any case).
bool IsTelUri(const std::string& text);

// The number a tel: URI names, written as in the Phone field: %XX escapes decoded, the
// separators - . ( ) dropped; a local number whose ;phone-context= is a global number
// prefix ("+49 30") follows that prefix ("tel:1234567;phone-context=+4930" is +49301234567),
// one whose context is a domain name stands alone; ;ext= follows after a "," pause; the other
// parameters (isub, ...) are left out. "" when no number comes before the parameters. Nothing
// for a broken %-escape. Pre: IsTelUri(uri).
std::optional<std::string> NumberOfTelUri(const std::string& uri);

}  // namespace bluefern
