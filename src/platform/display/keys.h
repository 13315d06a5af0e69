// The key strings that PollKey gives: one byte for an ordinary key, or NUL followed by the PC
// scan code for an extended key. One vocabulary for the backends, the script and the screens.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cctype>
#include <string>

namespace bluefern {

inline constexpr char kKeyBackspace = 8;
inline constexpr char kKeyTab = 9;
inline constexpr char kKeyEnter = 13;
inline constexpr char kKeyEsc = 27;
inline constexpr char kKeyRubout = 127;

inline constexpr int kScanF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPgUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPgDn = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;

inline std::string ExtendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// The key as callers compare it: an ordinary letter in upper case. Extended keys keep their
// scan code, which upper-casing would change.
inline std::string UpperKey(std::string key) {
  if (key.size() == 1) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return key;
}

}  // namespace bluefern
