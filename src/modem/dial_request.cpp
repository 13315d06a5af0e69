/*
 * Takes the number out of a tel: URI or the plain text, then tests whether it is empty, readable
 * and short enough, in that order; the first test that fails gives the reason for the refusal.
 */
#include "modem/dial_request.h"

#include "modem/dial_number.h"
#include "numbers/dial_text.h"
#include "numbers/tel_uri.h"
#include "toolkit/field_rules.h"

namespace bluefern {
namespace {

DialRequest Refused(const std::string& problem) { return {false, "", problem}; }

}  // namespace

DialRequest ParseDialRequest(const std::string& text) {
  std::string number;
  if (IsTelUri(text)) {
    std::optional<std::string> fromUri = NumberOfTelUri(text);
    if (!fromUri) return Refused(text + " is not a phone number: a broken %-escape");
    number = *fromUri;
  } else {
    number = text;
  }
  number = TrimBlanks(number);
  if (number.empty()) return Refused("no number to dial in \"" + text + "\"");
  // Serves only as a check: the number handed back keeps its separators, and these count towards
  // the length tested below.
  DialTextReading reading = ReadDialText(number);
  if (!reading.text) {
    return Refused("\"" + text + "\" is not a phone number: " + reading.problem);
  }
  if (number.size() > kDialingBoxCharacters) {
    return Refused("\"" + text + "\" is longer than the " +
                   std::to_string(kDialingBoxCharacters) +
                   " characters the dialing box shows: shorten it (blanks and - . ( ) may go)");
  }
  return {true, number, ""};
}

}  // namespace bluefern
