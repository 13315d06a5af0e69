// Screening: BLOCKED.TXT beside the phone book, one rule a line, says which callers are
// answered and hung up at once instead of ringing. A rule is a number (in any form a number
// is written: it blocks the same number however the network reports it), a prefix ending in
// '*' (compared with the digits as reported and as they would be dialed), or one of the words
// private, unavailable (no number passed on) and unknown (every caller not in the phone
// book). Blank lines and lines starting with '#' are skipped. A caller found in the phone book
// is never blocked, whatever the rules say.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include <optional>
#include <string>
#include <vector>

#include "modem/caller_id.h"
#include "numbers/region.h"
#include "platform/files/files.h"

namespace bluefern {

inline constexpr const char* kBlockedCallsName = "BLOCKED.TXT";

struct BlockRule {
  enum class Kind { kNumber, kPrefix, kPrivate, kUnavailable, kUnknown };
  Kind kind;
  std::string text;    // the line as written, blanks at its ends removed
  std::string digits;  // kNumber: the number as written; kPrefix: its digits
};

using BlockList = std::vector<BlockRule>;

// One line's rule; nothing for a blank or comment line. Throws PlatformFailure naming the
// file, the line and what to write when the line is none of the forms above.
std::optional<BlockRule> ReadBlockRule(const std::string& line, std::size_t lineNumber);

// The rules of BLOCKED.TXT; none while there is no such file. Throws PlatformFailure when it
// cannot be read, is another user's link, or holds a line ReadBlockRule refuses.
BlockList LoadBlockList(Files& files);

// The rule that blocks the caller, or nothing. inPhoneBook: the caller's number is an entry's.
const BlockRule* BlockingRule(const BlockList& rules, const CallerNumber& number,
                              bool inPhoneBook, const std::optional<Region>& from);

}  // namespace bluefern
