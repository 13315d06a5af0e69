// LibraryDialDigits: what DialDigits (dial_digits.h) promises, worked out by the library.
#include "numbers/library_number.h"
#include "numbers/numbers_module.h"

namespace bluefern {
namespace {

using i18n::phonenumbers::PhoneNumber;

// The characters of a formatted number that the line needs: its digits, and W for the "~"
// with which the library writes "wait for the dial tone" inside an access code.
std::string LineCharacters(const std::string& formatted) {
  std::string line;
  for (char c : formatted) {
    if (c >= '0' && c <= '9') line += c;
    if (c == '~') line += 'W';
  }
  return line;
}

// The number dialed from its own country; empty when its plan needs a carrier the number
// lacks.
std::string Domestic(const PhoneNumber& number, const std::string& from) {
  std::string formatted;
  if (!number.preferred_domestic_carrier_code().empty()) {
    PhoneLibrary().FormatNationalNumberWithPreferredCarrierCode(number, "", &formatted);
    return LineCharacters(formatted);
  }
  // The library's own test of whether a number can be dialed as it is from within its
  // country: empty when the plan needs a carrier code (Brazil's fixed and mobile numbers).
  PhoneLibrary().FormatNumberForMobileDialing(number, from, false, &formatted);
  if (formatted.empty()) return "";
  // Within the North American plan this gives 1 and the ten digits, elsewhere the national
  // form with the trunk prefix.
  PhoneLibrary().FormatOutOfCountryCallingNumber(number, from, &formatted);
  return LineCharacters(formatted);
}

// The number dialed from another country; empty when from's plan has no one access code.
std::string Abroad(const PhoneNumber& number, const std::string& from) {
  std::string formatted;
  PhoneLibrary().FormatOutOfCountryCallingNumber(number, from, &formatted);
  if (!formatted.starts_with('+')) return LineCharacters(formatted);
  // The plan leaves the access code to the caller (Brazil's carries the carrier's code).
  // A number written with one of them is dialed with the one written.
  if (number.country_code_source() == PhoneNumber::FROM_NUMBER_WITH_IDD) {
    std::string written = DigitsOf(number.raw_input());
    std::string national;
    PhoneLibrary().GetNationalSignificantNumber(number, &national);
    if (written.ends_with(std::to_string(number.country_code()) + national)) return written;
  }
  return "";
}

}  // namespace

std::string LibraryDialDigits(std::string_view stored, const std::optional<Region>& from,
                              const std::optional<Region>& country) {
  std::string asStored(WithoutOuterBlanks(stored));
  if (!from || !LibraryKnownRegion(*from)) return asStored;
  std::optional<ReadNumber> read = ReadWrittenNumber(asStored, from, country);
  if (!read) return asStored;
  bool domestic =
      read->number.country_code() == PhoneLibrary().GetCountryCodeForRegion(from->Code());
  std::string digits =
      domestic ? Domestic(read->number, from->Code()) : Abroad(read->number, from->Code());
  if (digits.empty()) return asStored;
  if (!read->extension.empty()) digits += "," + read->extension;
  return digits;
}

}  // namespace bluefern
