/*
 * Turns a tel: URI into the text of a number in four steps: split, decode, strip, join.
 * NumberOfTelUri cuts the text at its semicolons while it is still escaped, so that an escaped ;
 * or = stays part of its value, and only then runs PercentDecode over the pieces it uses.
 * Separators are dropped after decoding, so escaped ones go too. IsTelUri must hold first, since
 * the four characters of the scheme are cut off unchecked.
 */
#include "numbers/tel_uri.h"

#include <cctype>

#include "numbers/number_text.h"

namespace bluefern {
namespace {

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
    // A digit missing at the end of the text counts as a broken one: "%4" leaves low at -1 and
    // fails. "%2B" gives 2 * 16 + 11 = 43, a +.
    int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// The characters of part but the separators a tel: URI may hold between digits.
std::string WithoutUriSeparators(const std::string& part) {
  std::string kept;
  for (char c : part) {
    if (c != '-' && c != '.' && c != '(' && c != ')') kept += c;
  }
  return kept;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string TrimmedBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool IsTelUri(const std::string& text) {
  return text.size() >= 4 && (text[0] == 't' || text[0] == 'T') &&
         (text[1] == 'e' || text[1] == 'E') && (text[2] == 'l' || text[2] == 'L') && text[3] == ':';
}

std::optional<std::string> NumberOfTelUri(const std::string& uri) {
  std::string rest = uri.substr(4);
  if (rest.rfind("//", 0) == 0) rest = rest.substr(2);
  std::string::size_type semicolon = rest.find(';');
  std::string subscriber = rest.substr(0, semicolon);
  std::string extension, context;
  while (semicolon != std::string::npos) {
    std::string::size_type next = rest.find(';', semicolon + 1);
    // For the last parameter next is npos, so the length exceeds what is left and substr stops at
    // the end of the text. A parameter given twice keeps its last value.
    std::string parameter = rest.substr(semicolon + 1, next - semicolon - 1);
    std::string::size_type equals = parameter.find('=');
    std::string name = Lower(parameter.substr(0, equals));
    std::string value = equals == std::string::npos ? "" : parameter.substr(equals + 1);
    if (name == "ext") extension = value;
    if (name == "phone-context") context = value;
    semicolon = next;
  }
  std::string number, decodedExtension, decodedContext;
  if (!PercentDecode(subscriber, number) || !PercentDecode(extension, decodedExtension) ||
      !PercentDecode(context, decodedContext)) {
    return std::nullopt;
  }
  if (TrimmedBlanks(number).empty()) return std::string();
  number = WithoutUriSeparators(number);
  // A global number's prefix is the context of a local number; a domain name's says nothing
  // the line can dial.
  decodedContext = WithoutUriSeparators(decodedContext);
  // A number that already starts with + is global and ignores the context. "123-4567" with the
  // context "+49-30" has become "1234567" and "+4930" by now, and gives "+49301234567".
  if (decodedContext.starts_with('+') && !TrimmedBlanks(number).starts_with('+')) {
    number = decodedContext + TrimmedBlanks(number);
  }
  decodedExtension = WithoutUriSeparators(decodedExtension);
  if (!decodedExtension.empty()) number += ',' + decodedExtension;
  return number;
}

}  // namespace bluefern
