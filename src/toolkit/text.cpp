#include "toolkit/text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/font_data.h"

namespace bluefern {
namespace {

// For each glyph-row byte, eight bytes of 0xFF where the bit is set, leftmost pixel first.
// Lets a glyph row be painted as one 64-bit blend instead of eight pixel writes.
constexpr std::array<std::uint64_t, 256> MakeExpansion() {
  std::array<std::uint64_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    std::uint64_t mask = 0;
    for (int pixel = 0; pixel < 8; ++pixel) {
      if (bits & (0x80 >> pixel)) mask |= std::uint64_t{0xFF} << (8 * pixel);
    }
    table[bits] = mask;
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kExpand = MakeExpansion();

std::uint64_t Repeat(int colour) { return std::uint64_t{0x0101010101010101} * (colour & 0x0F); }

// Paints one 8-pixel glyph row at (x, y): set bits in fg, clear bits in bg; -1 keeps the pixel.
void PaintRow(Framebuffer& fb, int x, int y, std::uint8_t bits, int fg, int bg) {
  if (x < 0 || y < 0 || x + 8 > kScreenWidth || y >= kScreenHeight) {
    // Only cells that stray off the screen take the slow path; the pixels off it are dropped.
    for (int pixel = 0; pixel < 8; ++pixel) {
      int colour = (bits & (0x80 >> pixel)) ? fg : bg;
      if (colour >= 0) fb.SetPixel(x + pixel, y, colour);
    }
    return;
  }
  std::uint8_t* at = fb.Row(y) + x;
  std::uint64_t mask = kExpand[bits], row;
  std::memcpy(&row, at, 8);
  std::uint64_t set = fg >= 0 ? Repeat(fg) : row;
  std::uint64_t clear = bg >= 0 ? Repeat(bg) : row;
  row = (set & mask) | (clear & ~mask);
  std::memcpy(at, &row, 8);
}

// The 8 x 8 glyph row r of code c. Codes above 127 have no 8 x 8 glyph; their 8 x 16 glyph
// is squeezed by merging pairs of rows.
std::uint8_t SmallGlyphRow(unsigned char c, int r) {
  if (c < 128) return kFont8x8[c][r];
  return static_cast<std::uint8_t>(kFont8x16[c][2 * r] | kFont8x16[c][2 * r + 1]);
}

void StepGlyphs(Framebuffer& fb, std::string_view text, int& x, int& y, int dx, int dy, int colour,
                int rowHeight) {
  for (unsigned char c : text) {
    for (int r = 0; r < 8; ++r) {
      std::uint8_t bits = SmallGlyphRow(c, r);
      if (bits == 0) continue;
      for (int copy = 0; copy < rowHeight; ++copy) {
        PaintRow(fb, x, y + rowHeight * r + copy, bits, colour, kNoColour);
      }
    }
    x += dx;
    y += dy;
  }
  if (!text.empty()) fb.Touch();
}

}  // namespace

void TextAt(Framebuffer& fb, std::string_view text, int x, int y, int fg, int bg) {
  if (text.empty() || (fg < 0 && bg < 0)) return;
  const int width = kCellWidth * static_cast<int>(text.size());
  if (fg >= 0 && bg >= 0 && x >= 0 && y >= 0 && x + width <= kScreenWidth &&
      y + kCellHeight <= kScreenHeight) {
    // Opaque text wholly on the screen, the common case (a query's print run redraws a form
    // per match): every glyph row is one store, with nothing of the old pixels read.
    const std::uint64_t set = Repeat(fg), clear = Repeat(bg);
    for (int r = 0; r < kCellHeight; ++r) {
      std::uint8_t* at = fb.Row(y + r) + x;
      for (unsigned char c : text) {
        const std::uint64_t mask = kExpand[kFont8x16[c][r]];
        const std::uint64_t row = (set & mask) | (clear & ~mask);
        std::memcpy(at, &row, 8);
        at += kCellWidth;
      }
    }
    fb.Touch();
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t* glyph = kFont8x16[static_cast<unsigned char>(text[i])];
    int cellX = x + kCellWidth * static_cast<int>(i);
    for (int r = 0; r < kCellHeight; ++r) PaintRow(fb, cellX, y + r, glyph[r], fg, bg);
  }
  fb.Touch();
}

void TextAtCell(Framebuffer& fb, std::string_view text, int row, int col, int fg, int bg) {
  TextAt(fb, text, kCellWidth * (col - 1), kCellHeight * (row - 1), fg, bg);
}

void TextStep(Framebuffer& fb, std::string_view text, int& x, int& y, int dx, int dy, int colour) {
  StepGlyphs(fb, text, x, y, dx, dy, colour, 1);
}

void TextStepTall(Framebuffer& fb, std::string_view text, int& x, int& y, int dx, int dy,
                  int colour) {
  StepGlyphs(fb, text, x, y, dx, dy, colour, 2);
}

}  // namespace bluefern
