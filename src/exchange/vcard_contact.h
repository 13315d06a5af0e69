// What a vCard means for the phone book: the contact its properties make, by the table in
// the README. Every TEL is a number of its own; EMAIL, ORG, TITLE, NOTE, BDAY and URL go to
// Comment; what no entry keeps is named. A group's card (KIND:group) is a contact marked as
// a group and nothing else; an organisation's card keeps its name whole in LastName.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include "exchange/contact.h"
#include "exchange/vcard_reader.h"

namespace bluefern {

Contact ContactOfCard(const VCard& card);

}  // namespace bluefern
