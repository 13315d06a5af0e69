// Whether the number a caller's network reports is one written in the phone book, whatever
// form either is written in: "7035550142" from the modem is "(703) 555-0142" and
// "+1 703 555 0142" of the phone book when the user dials from the United States.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <optional>
#include <string>
#include <string_view>

#include "numbers/region.h"

namespace bluefern {

// The digits of a written number before its extension (an "x", "ext", "," or ";" and what
// follows): "(703) 555-0142 x12" gives "7035550142".
std::string LineDigits(std::string_view number);

// The last digits of LineDigits that a quick look compares before the library reads a number:
// at most this many.
inline constexpr std::size_t kCompareTailDigits = 7;
std::string TailDigits(std::string_view number);

// What stands for a number wherever it is written: the digits the user would dial for it
// from `from` (DialDigits: "+1 703 555 0142", "(703) 555-0142" and "7035550142" are all
// 17035550142 from US), a number in national form read in the plan of country where known;
// the number's own digits where the library cannot read it (or from is unknown). Without its
// extension.
std::string NumberKey(std::string_view number, const std::optional<Region>& from,
                      const std::optional<Region>& country = std::nullopt);

// Whether the reported number is the written one: their tails agree, and so do their digits
// or their keys (reported read in from's plan, written in country's where known); where the
// library cannot read them, a number of ten digits or more is the same with up to three
// digits of a country code or trunk prefix in front ("2135550177", "+1 213 555 0177").
bool SameNumber(std::string_view reported, std::string_view written,
                const std::optional<Region>& from, const std::optional<Region>& country);

}  // namespace bluefern
