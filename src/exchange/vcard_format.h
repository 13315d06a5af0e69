// Entries written as vCard 4.0 (RFC 6350) or 3.0 cards, each with this program's PRODID and
// the UID it is given (the entry's identity). Which field goes into which property is the
// table in the README.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <string>
#include <string_view>
#include <vector>

#include "exchange/entry_values.h"
#include "store/phone_record.h"

namespace bluefern {

enum class VCardVersion { k3, k4 };

// The PRODID every card the program writes carries.
inline constexpr const char* kProdId = "-//bluefern//bluefern//EN";

// One card for the entry, CR LF line ends, lines folded at 75 bytes. Empty fields give no
// property; FN and N are always written, as both versions require.
std::string VCardOf(const EntryValues& values, const std::string& uid, VCardVersion version);

// A text value with its backslash escapes, as the cards above are written.
std::string VCardEscaped(std::string_view value);
// Appends a content line, folded at 75 bytes and ended by CR LF.
void AppendVCardLine(std::string& out, std::string_view line);

}  // namespace bluefern
