// Entries written as vCard 4.0 (RFC 6350) or 3.0 cards, each marked as this program's by
// its PRODID and named by a UID that its ten fields decide. Which field goes into which
// property is the table in the README.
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

// The PRODID every card the program writes carries, and by which it knows its own files.
inline constexpr const char* kProdId = "-//bluefern//bluefern//EN";

// The UID of an entry: a name-based UUID of its 272 bytes, NULs read as blanks, so the same
// at every export while the entry is unchanged, and the same for entries equal in every field.
std::string EntryUid(const PhoneRecord& record);

// One card for the entry, CR LF line ends, lines folded at 75 bytes. Empty fields give no
// property; FN and N are always written, as both versions require.
std::string VCardOf(const EntryValues& values, const std::string& uid, VCardVersion version);

// True when the text holds a card that this program wrote (its PRODID line).
bool WrittenByUs(std::string_view text);

}  // namespace bluefern
