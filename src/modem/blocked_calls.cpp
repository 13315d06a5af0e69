/*
 * Reads the block list, a rule a line, and finds the rule that blocks a caller. LoadBlockList
 * gives every line to ReadBlockRule, which returns nothing for blank lines and comments and throws
 * for a line it cannot read, so one bad line rejects the whole list. BlockingRule then tries the
 * rules in file order and returns the first that matches, or null. The pointer leads into the
 * caller's list and is valid only as long as that list is unchanged.
 */
#include "modem/blocked_calls.h"

#include "numbers/caller_number.h"
#include "numbers/number_text.h"
#include "platform/failure.h"
#include "platform/files/link_trust.h"
#include "toolkit/field_rules.h"

namespace bluefern {
namespace {

// Changes only A to Z, whatever the locale.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A number as written: digits, a leading +, separators, perhaps an extension.
bool LooksLikeNumber(const std::string& text) {
  bool digit = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      digit = true;
    } else if (!(IsVisualSeparator(c) || (c == '+' && i == 0))) {
      return false;
    }
  }
  // At least one digit is required, so a lone "*" is refused as a rule instead of becoming a
  // prefix that fits everybody.
  return digit;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  // Every text starts with the empty string, so an empty prefix is made to match nothing.
  return !prefix.empty() && text.starts_with(prefix);
}

}  // namespace

std::optional<BlockRule> ReadBlockRule(const std::string& line, std::size_t lineNumber) {
  std::string text = TrimBlanks(line);
  if (text.empty() || text[0] == '#') return std::nullopt;
  std::string word = Lower(text);
  if (word == "private") return BlockRule{BlockRule::Kind::kPrivate, text, ""};
  if (word == "unavailable") return BlockRule{BlockRule::Kind::kUnavailable, text, ""};
  if (word == "unknown") return BlockRule{BlockRule::Kind::kUnknown, text, ""};
  if (text.back() == '*' && LooksLikeNumber(text.substr(0, text.size() - 1))) {
    return BlockRule{BlockRule::Kind::kPrefix, text, LineDigits(text)};
  }
  if (LooksLikeNumber(text)) return BlockRule{BlockRule::Kind::kNumber, text, text};
  std::string shown;
  // Cut to 30 bytes, with anything but printable ASCII shown as "?", so that a binary file cannot
  // garble the message.
  for (char c : text.substr(0, 30)) shown += (c >= 32 && c < 127) ? c : '?';
  throw PlatformFailure(std::string(kBlockedCallsName) + " line " + std::to_string(lineNumber) +
                        ": \"" + shown +
                        "\" is no rule; write a number, a prefix ending in *, private, "
                        "unavailable or unknown");
}

BlockList LoadBlockList(Files& files) {
  // Another user's link would choose whose calls are hung up on.
  RefuseForeignLinks(kBlockedCallsName);
  BlockList rules;
  if (!files.IsFileOrFail(kBlockedCallsName)) return rules;
  std::vector<std::string> lines = files.ReadLines(kBlockedCallsName);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    // An editor may put a UTF-8 byte order mark at the start of the file; left in place, it would
    // make a valid first rule unreadable.
    if (i == 0 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (std::optional<BlockRule> rule = ReadBlockRule(line, i + 1)) rules.push_back(*rule);
  }
  return rules;
}

const BlockRule* BlockingRule(const BlockList& rules, const CallerNumber& number,
                              bool inPhoneBook, const std::optional<Region>& from) {
  // A phone book entry outranks every rule, even an exact number.
  if (inPhoneBook) return nullptr;
  for (const BlockRule& rule : rules) {
    switch (rule.kind) {
      case BlockRule::Kind::kUnknown:
        // Matches whatever the number's state, so rules listed after this one are never reached.
        return &rule;
      case BlockRule::Kind::kPrivate:
        if (number.state == NumberState::kPrivate) return &rule;
        break;
      case BlockRule::Kind::kUnavailable:
        if (number.state == NumberState::kUnavailable || number.state == NumberState::kNone)
          return &rule;
        break;
      case BlockRule::Kind::kPrefix:
        // The prefix is tried on the digits as received and on their NumberKey form; either match
        // is enough.
        if (number.state == NumberState::kNumber &&
            (StartsWith(LineDigits(number.digits), rule.digits) ||
             StartsWith(NumberKey(number.digits, from), rule.digits)))
          return &rule;
        break;
      case BlockRule::Kind::kNumber:
        if (number.state == NumberState::kNumber &&
            SameNumber(number.digits, rule.digits, from, std::nullopt))
          return &rule;
        break;
    }
  }
  return nullptr;
}

}  // namespace bluefern
