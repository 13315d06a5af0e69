// vCard files (versions 2.1, 3.0 and 4.0) read into entries, and entries written as
// version 4.0 (RFC 6350) or 3.0 cards.
//
// Reading takes what phones, mail programs and contacts services write: lines ended by
// CR LF or LF, a byte-order mark, folded lines, backslash escapes, group prefixes
// ("item1.TEL"), and the CHARSET and QUOTED-PRINTABLE encodings of version 2.1. Which
// properties fill which fields is the table in the README.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <string>
#include <string_view>
#include <vector>

#include "exchange/entry_values.h"

namespace bluefern {

enum class VCardVersion { k3, k4 };

// Every card as one entry, CR LF line ends, lines folded at 75 bytes. Empty fields give no
// property; FN and N are always written, as both versions require.
std::string VCardText(const std::vector<EntryValues>& entries, VCardVersion version);

// True when the text (after a byte-order mark and blank lines) starts with BEGIN:VCARD.
bool LooksLikeVCard(std::string_view text);
// One entry per BEGIN:VCARD ... END:VCARD, in file order; a card with nothing the phone
// book keeps gives an empty entry.
std::vector<EntryValues> ReadVCards(std::string_view text);

}  // namespace bluefern
