// What the query looks for: one search text per phone-book field, and the matching rule that
// decides whether an entry is one of the matches. An entry matches when each of its fields
// whose search text is not empty contains that text as a run of consecutive bytes, letters
// compared without regard to case (a to z, and those of code page 437 that have a capital
// there: é finds É) and every other byte (NUL included) compared as it is. A search text for
// Phone made of digits and visual separators alone ("555 0100", "555-0100") asks for those
// digits in that order whatever separators stand between them in the field: "5550100" finds
// "(555) 010-0100". That finds everything the plain containment would, and more.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kReports);

#include <array>
#include <string>
#include <string_view>

#include "store/phone_record.h"

namespace bluefern {

// Ten texts in field order (index k - 1 for field k); an empty one sets no condition.
using SearchText = std::array<std::string, kFieldCount>;

// The matching rule above for an entry whose fields are taken at full width, trailing
// blanks included. Pre: the search texts have no blanks at their ends (as Save leaves them).
bool EntryMatches(const PhoneRecord& entry, const SearchText& search);

}  // namespace bluefern
