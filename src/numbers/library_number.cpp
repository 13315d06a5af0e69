#include "numbers/library_number.h"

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
  const std::optional<std::string> compact = Compact(written->main);
  if (!compact) return std::nullopt;
  const std::string fromCode = PlanCode(from);
  const std::string countryCode = PlanCode(country);
  std::optional<ReadNumber> read;
  if (fromCode != "ZZ" || compact->starts_with('+')) read = ReadIn(*compact, fromCode);
  // Written with + or with the access code of the user's country, a number names its country
  // itself; only one in national form is the entry country's, and one that country's plan
  // lacks is not read at all rather than taken for one of the user's country.
  const bool national =
      !compact->starts_with('+') &&
      (!read || read->number.country_code_source() != PhoneLibraryNumber::FROM_NUMBER_WITH_IDD);
  if (national && countryCode != "ZZ" && countryCode != fromCode) {
    read = ReadIn(*compact, countryCode);
  }
  if (read) read->extension = written->extension;
  return read;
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
