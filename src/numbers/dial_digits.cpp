// LibraryDialDigits: what DialDigits (dial_digits.h) promises, worked out by the library.
#include "numbers/dial_text.h"
#include "numbers/library_number.h"
#include "numbers/numbers_module.h"

namespace bluefern {
namespace {

using i18n::phonenumbers::PhoneNumber;
using How = DialedNumber::How;

// The access code abroad that most lines of a country take, where its plan leaves the choice
// of a carrier's code to the caller and the library so gives none; each is one the plan
// accepts (the numbers test checks them against the library's patterns).
constexpr std::pair<std::string_view, std::string_view> kCommonAccessCodes[] = {
    {"BO", "0010"}, {"CL", "00"},  {"CO", "009"}, {"ID", "001"}, {"IL", "00"},
    {"KH", "001"},  {"KP", "00"},  {"KR", "001"}, {"PW", "011"}, {"SB", "00"},
    {"SG", "001"},  {"TH", "001"}, {"TW", "002"}, {"TZ", "000"}, {"UG", "000"},
};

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

std::string Significant(const PhoneNumber& number) {
  std::string national;
  PhoneLibrary().GetNationalSignificantNumber(number, &national);
  return national;
}

std::string CommonAccessCode(const std::string& from) {
  for (const auto& [region, common] : kCommonAccessCodes) {
    if (region == from) return std::string(common);
  }
  return "";
}

// The access code abroad from `from`: the plan's, else the one of the table above; empty for
// none.
std::string AccessCode(const std::string& from) {
  // The plan's, as the library writes it before a country code: that of a number of another
  // country (London's, or New York's from the regions of +44: GB, Jersey, Guernsey, Man).
  const bool british = PhoneLibrary().GetCountryCodeForRegion(from) == 44;
  PhoneNumber probe;
  probe.set_country_code(british ? 1 : 44);
  probe.set_national_number(british ? 2025550100ULL : 2079460000ULL);
  std::string formatted;
  PhoneLibrary().FormatOutOfCountryCallingNumber(probe, from, &formatted);
  if (formatted.starts_with('+')) return CommonAccessCode(from);
  std::string code = LineCharacters(formatted);
  const std::string international = std::to_string(probe.country_code()) + Significant(probe);
  if (!code.ends_with(international) || code.size() == international.size()) {
    return CommonAccessCode(from);
  }
  code.resize(code.size() - international.size());
  return code;
}

// The number dialed from another country; empty when no access code is known.
std::string Abroad(const PhoneNumber& number, const std::string& from, const std::string& own) {
  const std::string international = std::to_string(number.country_code()) + Significant(number);
  if (!own.empty()) return own + international;
  std::string formatted;
  PhoneLibrary().FormatOutOfCountryCallingNumber(number, from, &formatted);
  if (!formatted.starts_with('+')) return LineCharacters(formatted);
  // The plan leaves the access code to the caller (Brazil's carries the carrier's code).
  // A number written with one of them is dialed with the one written.
  if (number.country_code_source() == PhoneNumber::FROM_NUMBER_WITH_IDD) {
    std::string written = DigitsOf(number.raw_input());
    if (written.ends_with(international)) return written;
  }
  std::string common = CommonAccessCode(from);
  return common.empty() ? "" : common + international;
}

DialedNumber Refused(std::string note) { return {How::kRefused, "", std::move(note)}; }

std::string NoAccessCode(const std::optional<Region>& from) {
  return "no access code abroad is known" + (from ? " for " + from->Code() : std::string()) +
         ": set InternationalPrefix in VMODEM.CFG";
}

// The number as written, the + in front made the access code abroad (ReadDialText lets a +
// stand only before the digits, after separators perhaps: "(+49) 30 ...").
DialedNumber AsWrittenBecause(DialText text, const DialContext& context, std::string note) {
  if (std::size_t plus = text.main.find('+'); plus != std::string::npos) {
    std::string code = context.internationalPrefix;
    if (code.empty() && context.from && LibraryKnownRegion(*context.from)) {
      code = AccessCode(context.from->Code());
    }
    if (code.empty()) return Refused(NoAccessCode(context.from));
    text.main.replace(plus, 1, code);
  }
  return {How::kAsWritten, AsWritten(text), std::move(note)};
}

std::string WhyNotRead(const MainNumberReading& reading, const DialContext& context) {
  switch (reading.why) {
    case Unread::kCountryUnknown: {
      std::string named = "Country \"" + context.unknownCountry + "\" names no country";
      return named.size() <= kAsWrittenNote ? named : "the entry's Country names no country";
    }
    case Unread::kLocal:
      return "a local number, without its area code";
    case Unread::kNotInPlan:
    case Unread::kNone:
      break;
  }
  return reading.plan.empty() ? "no such number in any plan"
                              : "no such number in the plan of " + reading.plan;
}

}  // namespace

DialedNumber LibraryDialDigits(std::string_view stored, const DialContext& context) {
  DialTextReading reading = ReadDialText(stored);
  if (!reading.text) return Refused(reading.problem);
  const DialText& text = *reading.text;
  const std::optional<Region>& from = context.from;
  if (text.modifiers) return AsWrittenBecause(text, context, "dial modifiers are sent as written");
  if (DigitsOf(text.main).empty()) return AsWrittenBecause(text, context, "");
  if (!from || !LibraryKnownRegion(*from)) {
    return AsWrittenBecause(text, context, "no country to dial from is known (--region)");
  }
  MainNumberReading read =
      ReadMainNumber(text.main, from, context.country, !context.unknownCountry.empty());
  if (!read.read) return AsWrittenBecause(text, context, WhyNotRead(read, context));
  const PhoneNumber& number = read.read->number;
  std::string digits;
  if (number.country_code() == PhoneLibrary().GetCountryCodeForRegion(from->Code())) {
    digits = Domestic(number, from->Code());
    if (digits.empty()) {
      return AsWrittenBecause(text, context, "the plan wants a carrier code it lacks");
    }
  } else if (ShareNationalPlan(from->Code(), read.read->region)) {
    std::string prefix;
    PhoneLibrary().GetNddPrefixForRegion(from->Code(), true, &prefix);
    digits = prefix + Significant(number);
  } else {
    digits = Abroad(number, from->Code(), context.internationalPrefix);
    if (digits.empty()) return Refused(NoAccessCode(from));
  }
  std::string line = text.service + digits + text.after;
  if (!text.extension.empty()) line += "," + text.extension;
  return {How::kByPlan, line, ""};
}

}  // namespace bluefern
