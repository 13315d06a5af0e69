#include "reports/search_text.h"

#include <array>
#include <utility>

#include "numbers/number_text.h"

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

}  // namespace

bool EntryMatches(const PhoneRecord& entry, const SearchText& search) {
  const char* bytes = reinterpret_cast<const char*>(entry.Bytes().data());
  for (int k = 0; k < kFieldCount; ++k) {
    const std::string& wanted = search[k];
    if (wanted.empty()) continue;
    const FieldInfo& field = kFields[k];
    if (k + 1 == kPhoneField) {
      if (std::optional<std::string> digits = DigitsOfSearch(wanted)) {
        if (!HoldsDigits(std::string_view(bytes + field.offset, field.width), *digits)) {
          return false;
        }
        continue;
      }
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
