// A card file that another program wrote (or this one), rewritten in place with what the
// phone book now holds for its entries: only the properties that the entries hold change
// (the name in N and FN, the chosen ADR, each TEL, and NOTE where Comment is the note alone),
// and only where the entry differs from what the card imports as; every other line (e-mail,
// photo, groups, its UID and PRODID, properties of other programs) stays as it was, byte for
// byte.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "exchange/entry_values.h"

namespace bluefern {

struct MergedCard {
  std::string text;
  // Comment differs from what the card gives it, but the card makes it of more than a note
  // (e-mail, organisation, a type of number), so the change is not written.
  bool commentLeft = false;
};

// card: the file's text (one card); imported: the entries it imports as, in order of its
// numbers; entries: the phone book's entry for each of them now, none where the entry was
// erased, which drops that number. writeNote: Comment may go into NOTE (the caller reads the
// card back to see that Comment is then the note alone, and calls again without it where it
// is not).
MergedCard CardWithEntries(std::string_view card, std::span<const EntryValues> imported,
                           std::span<const std::optional<EntryValues>> entries, bool writeNote);

}  // namespace bluefern
