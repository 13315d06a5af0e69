#pragma once
// "1 entry", "2 entries": a count with its noun, for the summaries.

#include <cstddef>
#include <string>

namespace bluefern {

inline std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace bluefern
