// A fast 64-bit hash of bytes (xxHash's XXH3), to tell whether a record or a file is the one
// seen before. Not for secrets: anyone can make two texts with the same hash on purpose, which
// costs here at most a change taken for no change.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bluefern {

std::uint64_t ContentHash(std::span<const std::uint8_t> bytes);
std::uint64_t ContentHash(std::string_view bytes);

// 16 lower-case hexadecimal digits, and back (nullopt-free: false when text is not one).
std::string HashText(std::uint64_t hash);
bool ParseHashText(std::string_view text, std::uint64_t& hash);

}  // namespace bluefern
