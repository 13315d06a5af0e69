// Any entry bytes and search texts into the query's matching rule: it agrees with a plain
// byte-by-byte search of each field (for a Phone text of digits and separators, a walk over
// the field's digits past its separators), a run taken from a field always finds that entry,
// and the case of the entry's letters (a to z and code page 437's) never changes the answer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "reports/search_text.h"
#include "store/phone_record.h"
#include "toolkit/field_rules.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "search match fuzz: %s\n", what);
    std::abort();
  }
}

// Small and capital letters alike: a-z and A-Z, and code page 437's pairs (c cedilla, u umlaut,
// e acute, a umlaut, a ring, ae, o umlaut, n tilde, sigma, phi).
constexpr unsigned char kPairs[][2] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                       {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
                                       {0xE5, 0xE4}, {0xED, 0xE8}};

unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  for (const auto& pair : kPairs) {
    if (c == pair[0]) return pair[1];
  }
  return c;
}

// The same letter in the other case.
unsigned char OtherCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 'A' && c <= 'Z') return c + 32;
  for (const auto& pair : kPairs) {
    if (c == pair[0]) return pair[1];
    if (c == pair[1]) return pair[0];
  }
  return c;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(unsigned char c) {
  return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '/';
}

// The digits of a text of digits and separators with at least one digit; "" otherwise.
std::string DigitsOnly(const std::string& text) {
  std::string digits;
  for (unsigned char c : text) {
    if (IsDigit(c)) {
      digits += static_cast<char>(c);
    } else if (!IsSeparator(c)) {
      return "";
    }
  }
  return digits;
}

// Whether the digits occur in the field one after the other with only separators between.
bool DigitsOccur(const std::uint8_t* field, int width, const std::string& digits) {
  for (int at = 0; at < width; ++at) {
    std::size_t i = 0;
    for (int q = at; q < width && i < digits.size(); ++q) {
      if (IsDigit(field[q]) && field[q] == static_cast<unsigned char>(digits[i])) {
        ++i;
      } else if (!(i > 0 && IsSeparator(field[q]))) {
        break;
      }
    }
    if (i == digits.size()) return true;
  }
  return false;
}

// Whether wanted occurs in the field at some place, compared byte by byte.
bool Occurs(const std::uint8_t* field, int width, const std::string& wanted) {
  const auto length = static_cast<int>(wanted.size());
  for (int at = 0; at + length <= width; ++at) {
    int i = 0;
    while (i < length && Upper(field[at + i]) == Upper(static_cast<unsigned char>(wanted[i]))) ++i;
    if (i == length) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bluefern;
  // The entry first (short input padded with NULs), then for each field a length byte and
  // that many bytes of search text.
  PhoneRecord entry = BlankRecord;
  std::size_t at = 0;
  for (; at < size && at < static_cast<std::size_t>(kRecordBytes); ++at)
    entry.Bytes()[at] = data[at];
  SearchText search;
  for (int k = 0; k < kFieldCount && at < size; ++k) {
    std::size_t length = data[at++] % 72;
    if (length > size - at) length = size - at;
    search[k] = TrimBlanks(std::string_view(reinterpret_cast<const char*>(data + at), length));
    at += length;
  }

  bool expected = true;
  for (int k = 0; k < kFieldCount; ++k) {
    if (search[k].empty()) continue;
    const FieldInfo& field = kFields[k];
    const std::uint8_t* bytes = entry.Bytes().data() + field.offset;
    std::string digits = k == 7 ? DigitsOnly(search[k]) : "";
    expected = expected && (digits.empty() ? Occurs(bytes, field.width, search[k])
                                           : DigitsOccur(bytes, field.width, digits));
  }
  Check(EntryMatches(entry, search) == expected, "differs from a plain search");

  PhoneRecord swapped = entry;
  for (std::uint8_t& b : swapped.Bytes()) b = OtherCase(b);
  Check(EntryMatches(swapped, search) == expected, "the case of the entry's letters counts");

  // A run of the chosen field's own bytes, its ends trimmed as Save trims them, finds it.
  const int k = size > 0 ? data[size - 1] % kFieldCount : 0;
  const FieldInfo& field = kFields[k];
  const std::size_t from = size > 1 ? data[size - 2] % field.width : 0;
  const std::size_t length = size > 2 ? 1 + data[size - 3] % (field.width - from) : 1;
  SearchText own;
  own[k] = TrimBlanks(std::string_view(
      reinterpret_cast<const char*>(entry.Bytes().data() + field.offset + from), length));
  Check(EntryMatches(entry, own), "a run of the entry's own field does not find it");
  return 0;
}
