// The fixed 16-colour palette: the colour type that the drawing routines take, the names the
// drawing code uses for its sixteen values, and the colours that the window and screenshots
// show for them.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include "platform/failure.h"

namespace bluefern {

// A palette index, 0 to 15: what the framebuffer holds for each pixel. It is made only from
// a whole number in range, on purpose (explicit), and turns back into one only through
// Index(), so that a colour and a coordinate cannot stand in for each other.
class Colour {
 public:
  constexpr Colour() = default;  // black
  // Pre: 0 <= index <= 15; anything else is a programming error (at compile time for a
  // constant).
  constexpr explicit Colour(int index) : index_(static_cast<std::uint8_t>(index)) {
    if (index < 0 || index > 15) ProgrammingError("palette index out of 0 to 15");
  }
  constexpr std::uint8_t Index() const { return index_; }
  friend constexpr bool operator==(Colour, Colour) = default;

 private:
  std::uint8_t index_ = 0;
};

// "colour 12", for messages and test failures.
std::ostream& operator<<(std::ostream& out, Colour colour);

inline constexpr Colour kBlack{0};
inline constexpr Colour kBlue{1};
inline constexpr Colour kGreen{2};
inline constexpr Colour kCyan{3};
inline constexpr Colour kRed{4};
inline constexpr Colour kMagenta{5};
inline constexpr Colour kBrown{6};
inline constexpr Colour kLightGrey{7};
inline constexpr Colour kDarkGrey{8};
inline constexpr Colour kLightBlue{9};
inline constexpr Colour kLightGreen{10};
inline constexpr Colour kLightCyan{11};
inline constexpr Colour kLightRed{12};
inline constexpr Colour kLightMagenta{13};
inline constexpr Colour kYellow{14};
inline constexpr Colour kWhite{15};

// Where a routine may leave pixels as they are (a text's background, a panel's shadow), it
// takes an optional colour, and kNoColour means "leave them".
inline constexpr std::nullopt_t kNoColour = std::nullopt;

struct Rgb {
  std::uint8_t r, g, b;
};

inline constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

}  // namespace bluefern
