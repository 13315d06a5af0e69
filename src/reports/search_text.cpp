#include "reports/search_text.h"

namespace bluefern {
namespace {

// Upper case for the letters a to z alone: the PC character set's other letters stay as
// they are, as every other byte does.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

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
