#include "toolkit/text.h"

#include <array>
#include <cstdint>

#include "platform/font_data.h"

namespace bluefern {
namespace {

constexpr int kSmallGlyphRows = 8;

// The 8 x 8 glyph of code c. Codes above 127 have no 8 x 8 glyph; their 8 x 16 glyph is
// squeezed by merging pairs of rows.
std::array<std::uint8_t, kSmallGlyphRows> SmallGlyph(unsigned char c) {
  std::array<std::uint8_t, kSmallGlyphRows> rows{};
  for (int r = 0; r < kSmallGlyphRows; ++r) {
    rows[r] = c < 128 ? kFont8x8[c][r]
                      : static_cast<std::uint8_t>(kFont8x16[c][2 * r] | kFont8x16[c][2 * r + 1]);
  }
  return rows;
}

void StepGlyphs(Framebuffer& fb, std::string_view text, Point& at, Point step, Colour colour,
                int rowRepeat) {
  for (unsigned char c : text) {
    fb.PaintGlyph(at, SmallGlyph(c), rowRepeat, colour, kNoColour);
    at = at + step;
  }
}

}  // namespace

void TextAt(Framebuffer& fb, std::string_view text, Point at, std::optional<Colour> fg,
            std::optional<Colour> bg) {
  fb.PaintGlyphRun(at, text, kFont8x16, fg, bg);
}

void TextAtCell(Framebuffer& fb, std::string_view text, Cell cell, std::optional<Colour> fg,
                std::optional<Colour> bg) {
  TextAt(fb, text, cell.TopLeft(), fg, bg);
}

void TextStep(Framebuffer& fb, std::string_view text, Point& at, Point step, Colour colour) {
  StepGlyphs(fb, text, at, step, colour, 1);
}

void TextStepTall(Framebuffer& fb, std::string_view text, Point& at, Point step, Colour colour) {
  StepGlyphs(fb, text, at, step, colour, 2);
}

}  // namespace bluefern
