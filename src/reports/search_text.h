// What the query looks for: one search text per phone-book field, and the matching rule that
// decides whether an entry is one of the matches. An entry matches when each of its fields
// whose search text is not empty contains that text as a run of consecutive bytes, letters
// compared without regard to case (a to z, and those of code page 437 that have a capital
// there: é finds É) and every other byte (NUL included) compared as it is. A search text for
// Phone made of digits and visual separators alone ("555 0100", "555-0100") asks for those
// digits in that order whatever separators stand between them in the field: "5550100" finds
// "(555) 010-0100". Where the user's country is known and the Phone search text reads as a
// phone number there, an entry whose Phone reads as the same number (in the country its
// Country names, else in the user's) matches too: "+12125550100" and "1 212 555 0100" find
// "(212) 555-0100" from the US. That finds everything the plain containment would, and more.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kReports);

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/region.h"
#include "store/phone_record.h"

namespace bluefern {

// Ten texts in field order (index k - 1 for field k); an empty one sets no condition.
using SearchText = std::array<std::string, kFieldCount>;

// The Phone search text as a number: its E.164 form, read once for the whole scan.
class PhoneSearch {
 public:
  // Reads text where from is known (through the phone-number library); none for an empty
  // text or one that is no number of the plan.
  PhoneSearch(const std::string& text, const std::optional<Region>& from);
  // Whether field (a Phone at full width) reads as the number searched for, in the country
  // countryField (the entry's Country) names, else in the user's; an extension counts only
  // where the search text has one. A Country that names no country leaves it unread.
  bool SameNumber(std::string_view field, std::string_view countryField) const;

 private:
  std::optional<Region> from_;
  std::string international_;  // E.164, "x" and the extension where written; empty: none
  std::string tail_;           // its last digits, which every written form of it holds
};

// The matching rule above for an entry whose fields are taken at full width, trailing
// blanks included. Pre: the search texts have no blanks at their ends (as Save leaves them).
// phone: the Phone search text as a number, where one was read.
bool EntryMatches(const PhoneRecord& entry, const SearchText& search,
                  const PhoneSearch* phone = nullptr);

}  // namespace bluefern
