#include "reports/search_text.h"

#include "numbers/number_text.h"

namespace bluefern {
namespace {

constexpr int kPhoneField = 8;

// Code page 437's small letters, accented or not, as their capitals where it has one. The
// small letters without a capital there (â, à, ê, ë, è, ...) stay as they are, as every other
// byte does.
constexpr std::array<unsigned char, 256> kCapitals = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 'a' + 'A');
  constexpr unsigned char kPairs[][2] = {
      {0x81, 0x9A},  // ü Ü
      {0x82, 0x90},  // é É
      {0x84, 0x8E},  // ä Ä
      {0x86, 0x8F},  // å Å
      {0x87, 0x80},  // ç Ç
      {0x91, 0x92},  // æ Æ
      {0x94, 0x99},  // ö Ö
      {0xA4, 0xA5},  // ñ Ñ
  };
  for (const auto& pair : kPairs) table[pair[0]] = pair[1];
  return table;
}();

char FoldCase(char c) { return static_cast<char>(kCapitals[static_cast<unsigned char>(c)]); }

constexpr std::size_t kWidestField = 68;

}  // namespace

std::string TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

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
