// Entries written as vCard 4.0 (RFC 6350) or 3.0 cards. Which field goes into which
// property is the table in the README.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <string>
#include <vector>

#include "exchange/entry_values.h"

namespace bluefern {

enum class VCardVersion { k3, k4 };

// Every card as one entry, CR LF line ends, lines folded at 75 bytes. Empty fields give no
// property; FN and N are always written, as both versions require.
std::string VCardText(const std::vector<EntryValues>& entries, VCardVersion version);

}  // namespace bluefern
