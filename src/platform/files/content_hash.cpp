/*
 * Hashes bytes to 64 bits and converts the result to fixed-width text and back, so that
 * ParseHashText restores what HashText wrote.
 */
#include "platform/files/content_hash.h"

#include <xxhash.h>

#include <cstdio>

namespace bluefern {

std::uint64_t ContentHash(std::span<const std::uint8_t> bytes) {
  return XXH3_64bits(bytes.data(), bytes.size());
}

std::uint64_t ContentHash(std::string_view bytes) {
  return XXH3_64bits(bytes.data(), bytes.size());
}

std::string HashText(std::uint64_t hash) {
  // Sixteen digits and the closing NUL.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

bool ParseHashText(std::string_view text, std::uint64_t& hash) {
  if (text.size() != 16) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    // Upper-case digits are refused, so each hash has one spelling.
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  // Assigned only after every digit passed; on false the caller's value is untouched.
  hash = value;
  return true;
}

}  // namespace bluefern
