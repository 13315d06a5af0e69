#include "reports/search_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "numbers/country.h"
#include "numbers/number_text.h"
#include "numbers/stored_form.h"

namespace bluefern {
namespace {

// The small letters of code page 437 that have a capital there, each with its capital:
// c cedilla, u and o and a umlaut, e acute, a ring, ae, n tilde, sigma, phi. The others (a
// grave, e circumflex, ...) have none and stay as they are.
constexpr std::pair<unsigned char, unsigned char> kCodePagePairs[] = {
    {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
    {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8},
};

// Every byte's upper case: a to z and the code page's small letters above to their
// capitals, every other byte as it is.
constexpr std::array<char, 256> kUpper = [] {
  std::array<char, 256> upper{};
  for (int code = 0; code < 256; ++code) {
    upper[code] = static_cast<char>(code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code);
  }
  for (const auto& [small, capital] : kCodePagePairs) upper[small] = static_cast<char>(capital);
  return upper;
}();

char FoldCase(char c) { return kUpper[static_cast<unsigned char>(c)]; }

constexpr std::size_t kWidestField = 68;

// So many of a number's last digits stand together in any form it is written in.
constexpr std::size_t kTailDigits = 6;

// A field's text: up to its first NUL, without the blanks at its ends.
std::string_view FieldText(std::string_view field) {
  field = field.substr(0, field.find('\0'));
  std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

// The Country field follows Phone.
constexpr int kCountryIndex = kPhoneField;
static_assert(kFields[kCountryIndex].offset == offsetof(PhoneRecord, Country));

std::string DigitsIn(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (IsDigit(c)) digits += c;
  }
  return digits;
}

std::string_view FieldOf(const char* bytes, int k) {
  return std::string_view(bytes + kFields[k].offset, static_cast<std::size_t>(kFields[k].width));
}

}  // namespace

PhoneSearch::PhoneSearch(const std::string& text, const std::optional<Region>& from) : from_(from) {
  if (!from || FieldText(text).empty()) return;
  std::optional<std::string> form = ShortestStoredForm(FieldText(text), std::nullopt, from);
  if (!form) return;
  international_ = *form;
  std::string digits = DigitsIn(form->substr(0, form->find('x')));
  tail_ = digits.substr(digits.size() - std::min(kTailDigits, digits.size()));
}

bool PhoneSearch::SameNumber(std::string_view field, std::string_view countryField) const {
  if (international_.empty() || !HoldsDigits(field, tail_)) return false;
  std::optional<Region> country = RegionOfCountryField(countryField);
  if (!country && !FieldText(countryField).empty()) return false;
  std::optional<std::string> form =
      ShortestStoredForm(FieldText(field), std::nullopt, country ? country : from_);
  if (!form) return false;
  if (international_.find('x') == std::string::npos) *form = form->substr(0, form->find('x'));
  return *form == international_;
}

bool EntryMatches(const PhoneRecord& entry, const SearchText& search, const PhoneSearch* phone) {
  const char* bytes = reinterpret_cast<const char*>(entry.Bytes().data());
  for (int k = 0; k < kFieldCount; ++k) {
    const std::string& wanted = search[k];
    if (wanted.empty()) continue;
    const FieldInfo& field = kFields[k];
    if (k + 1 == kPhoneField) {
      std::optional<std::string> digits = DigitsOfSearch(wanted);
      if (digits && HoldsDigits(FieldOf(bytes, k), *digits)) continue;
      if (phone && phone->SameNumber(FieldOf(bytes, k), FieldOf(bytes, kCountryIndex))) {
        continue;
      }
      if (digits) return false;
    }
    char folded[kWidestField];
    for (int i = 0; i < field.width; ++i) folded[i] = FoldCase(bytes[field.offset + i]);
    std::string foldedWanted(wanted.size(), '\0');
    for (std::size_t i = 0; i < wanted.size(); ++i) foldedWanted[i] = FoldCase(wanted[i]);
    std::string_view haystack(folded, static_cast<std::size_t>(field.width));
    if (haystack.find(foldedWanted) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace bluefern
