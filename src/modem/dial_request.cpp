/*
 * Text from outside passes through one gate, ParseDialRequest, which unpacks a tel: URI first if
 * there is one and then puts both kinds of input through the same trimming, character and length
 * checks. NumberOfTelUri only unpacks, so its result may still hold characters that cannot be
 * dialed. Refusals come back as values with a message, not as exceptions.
 */
#include "modem/dial_request.h"

#include "modem/dial_number.h"
#include "toolkit/field_rules.h"

namespace bluefern {
namespace {

constexpr const char* kAllowed = "digits, blanks, + - . ( ) * # and the dial modifiers , W P T";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; false for a broken escape.
bool PercentDecode(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A missing digit counts as -1, so an escape cut off by the end of the text fails like a bad
    // one; "%2B" gives 2 * 16 + 11 = 43, a "+".
    int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

}  // namespace

bool IsTelUri(const std::string& text) {
  return text.size() >= 4 && (text[0] == 't' || text[0] == 'T') &&
         (text[1] == 'e' || text[1] == 'E') && (text[2] == 'l' || text[2] == 'L') && text[3] == ':';
}

namespace {

DialRequest Refused(const std::string& problem) { return {false, "", problem}; }

}  // namespace

std::optional<std::string> NumberOfTelUri(const std::string& uri) {
  std::string rest = uri.substr(4);
  if (rest.rfind("//", 0) == 0) rest = rest.substr(2);
  std::string::size_type semicolon = rest.find(';');
  std::string subscriber = rest.substr(0, semicolon);
  std::string extension;
  // Each pass takes one parameter. At the last one next is npos, and substr clamps the huge length
  // to the rest. A later non-empty ext= replaces an earlier one.
  while (semicolon != std::string::npos) {
    std::string::size_type next = rest.find(';', semicolon + 1);
    std::string parameter = rest.substr(semicolon + 1, next - semicolon - 1);
    std::string name = parameter.substr(0, parameter.find('='));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "ext" && parameter.size() > 4) extension = parameter.substr(4);
    semicolon = next;
  }
  std::string decoded, decodedExtension;
  // Decoding comes after the split, so an escaped ";" (%3B) stays a character of its part and
  // starts no parameter.
  if (!PercentDecode(subscriber, decoded) || !PercentDecode(extension, decodedExtension)) {
    return std::nullopt;
  }
  // Without this an extension alone would be returned as a number starting with ",".
  if (TrimBlanks(decoded).empty()) return std::string();
  std::string number;
  for (const std::string* part : {&decoded, &decodedExtension}) {
    if (part == &decodedExtension && !part->empty()) number += ',';
    // "tel:+1-212-555-0100;ext=12" ends as "+12125550100,12".
    for (char c : *part) {
      if (c != '-' && c != '.' && c != '(' && c != ')') number += c;
    }
  }
  return number;
}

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
  // Decoded characters are checked here too, so a control byte written as %0D is refused.
  // Upper-casing comes first because the list holds only W, P and T.
  for (char& c : number) {
    if (c == 'w' || c == 'p' || c == 't') c = static_cast<char>(c - 'a' + 'A');
    bool digit = c >= '0' && c <= '9';
    if (!digit && std::string(" +-.()*#,WPT").find(c) == std::string::npos) {
      return Refused("\"" + text + "\" is not a phone number: only " + kAllowed + " may be used");
    }
  }
  if (number.size() > kDialingBoxCharacters) {
    return Refused("\"" + text + "\" is longer than the " +
                   std::to_string(kDialingBoxCharacters) +
                   " characters the dialing box shows: shorten it (blanks and - . ( ) may go)");
  }
  return {true, number, ""};
}

}  // namespace bluefern
