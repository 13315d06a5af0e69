// What a vCard means for the phone book: the fields its properties fill, by the table in
// the README.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include "exchange/entry_values.h"
#include "exchange/vcard_reader.h"

namespace bluefern {

// The entry a card gives; empty when it holds nothing the phone book keeps.
EntryValues EntryOfCard(const VCard& card);

}  // namespace bluefern
