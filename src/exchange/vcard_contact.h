// What a vCard means for the phone book: the contact its properties make, by the table in
// the README. Every TEL is a number of its own; EMAIL, ORG, TITLE, NOTE, BDAY and URL go to
// Comment; what no entry keeps is named.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include "exchange/contact.h"
#include "exchange/vcard_reader.h"

namespace bluefern {

Contact ContactOfCard(const VCard& card);

}  // namespace bluefern
