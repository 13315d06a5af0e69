// Random masks and key streams into the field editor's key handling: the text keeps the
// mask's length and its literals, and between keys the cursor rests on an input cell.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/field_rules.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "field fuzz: %s\n", what);
    std::abort();
  }
}

// Mask cells: the input kinds and a few literals.
constexpr char kMaskChars[] = "#&@*|0123456789 -/().:";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bluefern;
  if (size < 3) return 0;
  // Byte 0: mask length; byte 1: case mode and exit keys; then the mask, the text, the keys.
  const std::size_t length = 1 + data[0] % 70;
  const int caseMode = data[1] % 3;
  const int flags = data[1] >> 2;
  std::size_t at = 2;
  std::string mask;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t b = at < size ? data[at++] : 0;
    mask += kMaskChars[b % (sizeof kMaskChars - 1)];
  }
  if (!HasInputCell(mask)) return 0;
  std::string start;
  while (at < size && data[at] != '\n' && start.size() < 90) start += static_cast<char>(data[at++]);
  ExitKeys exits{flags & 1,
                 (flags >> 1) & 1,
                 (flags >> 2) & 1,
                 (flags >> 3) & 1,
                 (flags >> 4) & 1,
                 (flags >> 5) & 1,
                 1};

  FieldState state{FitToMask(start, mask), SettleCursor(mask, 1)};
  auto holds = [&] {
    Check(state.text.size() == mask.size(), "text not as long as the mask");
    for (std::size_t i = 0; i < mask.size(); ++i) {
      if (!IsFormatChar(mask[i])) Check(state.text[i] == mask[i], "literal changed");
    }
  };
  holds();
  while (at < size) {
    std::string key(1, static_cast<char>(data[at++]));
    if (key[0] == '\0' && at < size) key += static_cast<char>(data[at++]);  // an extended key
    int exitCode = ApplyKey(state, mask, caseMode, exits, key);
    holds();
    if (exitCode != kExitNone) break;
    Check(state.pos >= 1 && state.pos <= static_cast<int>(mask.size()), "cursor off the field");
    Check(IsFormatChar(mask[state.pos - 1]), "cursor on a literal");
  }
  return 0;
}
