#include "numbers/library_number.h"

#include <utility>

#include "numbers/number_text.h"
#include "numbers/numbers_module.h"

namespace bluefern {
namespace {

using i18n::phonenumbers::PhoneNumberUtil;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Where the extension marker starts and where the extension's digits start, longest marker
// first so that "ext." is not read as "ext" followed by a dot.
struct Marker {
  std::size_t at;
  std::size_t digitsAt;
};
std::optional<Marker> FindExtensionMarker(std::string_view text) {
  static constexpr std::string_view kMarkers[] = {";ext=", "ext.", "ext", "x"};
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  for (std::string_view marker : kMarkers) {
    std::size_t at = lower.find(marker);
    if (at != std::string::npos) return Marker{at, at + marker.size()};
  }
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::size_t end = text.find_first_not_of(',', comma);
  return Marker{comma, end == std::string_view::npos ? text.size() : end};
}

struct Written {
  std::string_view main;
  std::string extension;
};

// The number and its extension, each made of the characters it may hold.
std::optional<Written> SplitWritten(std::string_view text) {
  Written written{WithoutOuterBlanks(text), ""};
  if (std::optional<Marker> marker = FindExtensionMarker(written.main)) {
    std::string_view extension = WithoutOuterBlanks(written.main.substr(marker->digitsAt));
    if (extension.empty()) return std::nullopt;
    for (char c : extension) {
      if (!IsDigit(c)) return std::nullopt;
    }
    written.extension = std::string(extension);
    written.main = WithoutOuterBlanks(written.main.substr(0, marker->at));
  }
  bool anyDigit = false;
  for (std::size_t i = 0; i < written.main.size(); ++i) {
    char c = written.main[i];
    anyDigit = anyDigit || IsDigit(c);
    if (!IsDigit(c) && !IsVisualSeparator(c) && !(c == '+' && i == 0)) return std::nullopt;
  }
  if (!anyDigit) return std::nullopt;
  return written;
}

// The digits of a number and its leading +, for the library: it drops the separators itself,
// but only after several scans of the text (for where the number starts and ends, for letters
// and for an extension): "+49 (0)30 1000000" takes it some 26 µs, "+490301000000" 15. It
// reads these characters alone the same, given three digits or more: it takes "12" for a
// number but not "1-2", and no plan has a valid number of two digits.
std::optional<std::string> Compact(std::string_view main) {
  std::string compact;
  compact.reserve(main.size());
  for (char c : main) {
    if (IsDigit(c) || c == '+') compact += c;
  }
  if (compact.size() - (compact.starts_with('+') ? 1 : 0) < 3) return std::nullopt;
  return compact;
}

// compact read in the plan of regionCode and valid there; the region is worked out once, for
// the test of validity and for the caller.
std::optional<ReadNumber> ReadIn(const std::string& compact, const std::string& regionCode) {
  ReadNumber read;
  // Kept raw input gives the carrier code that some plans (Brazil's) write into a number,
  // and whether it was written with an access code.
  if (PhoneLibrary().ParseAndKeepRawInput(compact, regionCode, &read.number) !=
      PhoneNumberUtil::NO_PARSING_ERROR) {
    return std::nullopt;
  }
  read.number.clear_extension();
  // What IsValidNumber does, keeping the region it finds.
  PhoneLibrary().GetRegionCodeForNumber(read.number, &read.region);
  if (!PhoneLibrary().IsValidNumberForRegion(read.number, read.region)) return std::nullopt;
  return read;
}

std::string PlanCode(const std::optional<Region>& region) {
  return region && LibraryKnownRegion(*region) ? region->Code() : "ZZ";
}

}  // namespace

const PhoneNumberUtil& PhoneLibrary() { return *PhoneNumberUtil::GetInstance(); }

std::optional<ReadNumber> ReadWrittenNumber(std::string_view text,
                                            const std::optional<Region>& from,
                                            const std::optional<Region>& country) {
  std::optional<Written> written = SplitWritten(text);
  if (!written) return std::nullopt;
  MainNumberReading reading = ReadMainNumber(written->main, from, country, false);
  if (reading.read) reading.read->extension = written->extension;
  return std::move(reading.read);
}

bool ShareNationalPlan(const std::string& a, const std::string& b) {
  // The French plan's regions: the overseas departments and collectivities whose numbers
  // France dials as 0 and nine digits (0262 Réunion, 0590 Guadeloupe, ...).
  static constexpr std::string_view kFrench[] = {"FR", "GP", "MQ", "GF", "RE",
                                                 "YT", "PM", "BL", "MF"};
  auto french = [](const std::string& code) {
    for (std::string_view member : kFrench) {
      if (code == member) return true;
    }
    return false;
  };
  return a != b && french(a) && french(b);
}

namespace {

// Whether the plan writes read's national form with its trunk prefix ("030 ..." in DE, not
// "(212) ..." in US) and compact, the number as written, lacks it.
bool LacksTrunkPrefix(const ReadNumber& read, const std::string& compact) {
  std::string prefix;
  PhoneLibrary().GetNddPrefixForRegion(read.region, true, &prefix);
  if (prefix.empty() || compact.starts_with(prefix)) return false;
  std::string national, significant;
  PhoneLibrary().Format(read.number, PhoneNumberUtil::NATIONAL, &national);
  PhoneLibrary().GetNationalSignificantNumber(read.number, &significant);
  national = DigitsOf(national);
  return national.size() > significant.size() && national.starts_with(prefix);
}

MainNumberReading NotRead(Unread why, std::string plan) { return {std::nullopt, why, plan}; }

}  // namespace

MainNumberReading ReadMainNumber(std::string_view main, const std::optional<Region>& from,
                                 const std::optional<Region>& country, bool countryUnknown) {
  const std::string fromCode = PlanCode(from);
  const std::string countryCode = PlanCode(country);
  const std::optional<std::string> compact = Compact(main);
  if (!compact) return NotRead(Unread::kNotInPlan, countryCode != "ZZ" ? countryCode : fromCode);
  std::optional<ReadNumber> read;
  if (fromCode != "ZZ" || compact->starts_with('+')) read = ReadIn(*compact, fromCode);
  // Written with + or with the access code of the user's country, a number names its country
  // itself; only one in national form is the entry country's, and one that country's plan
  // lacks is not read at all rather than taken for one of the user's country.
  if (compact->starts_with('+')) {
    if (read) return {std::move(read), Unread::kNone, ""};
    return NotRead(Unread::kNotInPlan, "");
  }
  if (read && read->number.country_code_source() == PhoneLibraryNumber::FROM_NUMBER_WITH_IDD) {
    return {std::move(read), Unread::kNone, ""};
  }
  // 00 is the access code abroad of most plans; where the user's has no number that starts
  // so (the North American plan's is 011), a number written with it is one of another country.
  if (!read && fromCode != "ZZ" && compact->starts_with("00")) {
    if (std::optional<ReadNumber> abroad = ReadIn("+" + compact->substr(2), "ZZ")) {
      return {std::move(abroad), Unread::kNone, ""};
    }
  }
  if (countryUnknown) return NotRead(Unread::kCountryUnknown, "");
  std::string plan = fromCode;
  if (countryCode != "ZZ" && countryCode != fromCode) {
    plan = countryCode;
    read = ReadIn(*compact, countryCode);
  }
  if (plan == "ZZ") return NotRead(Unread::kNotInPlan, "");
  if (!read) {
    for (std::string_view other : {"FR", "RE", "YT", "GP", "MQ", "GF", "PM", "BL", "MF"}) {
      if (!ShareNationalPlan(plan, std::string(other))) continue;
      read = ReadIn(*compact, std::string(other));
      if (read) break;
    }
  }
  if (!read) return NotRead(Unread::kNotInPlan, plan);
  if (LacksTrunkPrefix(*read, *compact)) return NotRead(Unread::kLocal, read->region);
  return {std::move(read), Unread::kNone, ""};
}

std::string_view WithoutOuterBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string DigitsOf(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (IsDigit(c)) digits += c;
  }
  return digits;
}

}  // namespace bluefern
