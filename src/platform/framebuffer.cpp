/*
 * Draws into pixels_, one byte per pixel in rows of kScreenWidth, each holding a colour from 0 to
 * 15. Beside the pixels, text_ records which glyphs are on the screen, and generation_ rises when
 * a drawing call changes something. Painting over an area must also make text_ forget it, or the
 * record would show text that is no longer visible. Straight lines, boxes and clearing go through
 * FillClipped, slanted lines through SetPixel, so clipping and this bookkeeping happen there.
 */
#include "platform/framebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace bluefern {
namespace {

// For each glyph-row byte, eight bytes of 0xFF where the bit is set, leftmost pixel first.
// Lets a glyph row be painted as one 64-bit blend instead of eight pixel writes.
constexpr std::array<std::uint64_t, 256> MakeExpansion() {
  std::array<std::uint64_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    std::uint64_t mask = 0;
    for (int pixel = 0; pixel < 8; ++pixel) {
      // The leftmost pixel takes the lowest byte, which comes first in memory on a little-endian
      // machine: 0x80 gives 0xFF, and 0x01 sets only the top byte.
      if (bits & (0x80 >> pixel)) mask |= std::uint64_t{0xFF} << (8 * pixel);
    }
    table[bits] = mask;
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kExpand = MakeExpansion();

// The product copies the colour into all eight bytes: 7 gives 0x0707070707070707. A colour is at
// most 15, so no byte carries into the next.
std::uint64_t Repeat(int colour) { return std::uint64_t{0x0101010101010101} * (colour & 0x0F); }

}  // namespace

Framebuffer::Framebuffer() = default;

void Framebuffer::SetPixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  pixels_[y * kScreenWidth + x] = static_cast<std::uint8_t>(colour & 0x0F);
  text_.Forget(x, y, x, y);
  ++generation_;
}

// Writes pixels only; DrawText keeps text_ and generation_ in step. A negative fg or bg leaves the
// pixels it would colour as they are.
void Framebuffer::PaintGlyph(const GlyphMark& mark) {
  const int x = mark.x;
  const bool inside = x >= 0 && x + 8 <= kScreenWidth;
  for (int r = 0; r < mark.Height(); ++r) {
    const int y = mark.y + r;
    if (y < 0 || y >= kScreenHeight) continue;
    const std::uint8_t bits = mark.Row(r);
    if (mark.bg < 0 && bits == 0) continue;
    // A glyph cut by the left or right edge goes pixel by pixel, since an eight-byte write would
    // run into the neighbouring row or outside the array.
    if (!inside) {
      for (int pixel = 0; pixel < 8; ++pixel) {
        int colour = (bits & (0x80 >> pixel)) ? mark.fg : mark.bg;
        if (colour >= 0 && x + pixel >= 0 && x + pixel < kScreenWidth) {
          pixels_[y * kScreenWidth + x + pixel] = static_cast<std::uint8_t>(colour);
        }
      }
      continue;
    }
    std::uint8_t* at = &pixels_[y * kScreenWidth + x];
    std::uint64_t mask = kExpand[bits], row;
    std::memcpy(&row, at, 8);
    // A transparent colour takes the old pixels as its source. With bits 0x80, fg 7 and bg -1, the
    // first pixel becomes 7 and the other seven keep their values.
    std::uint64_t set = mark.fg >= 0 ? Repeat(mark.fg) : row;
    std::uint64_t clear = mark.bg >= 0 ? Repeat(mark.bg) : row;
    row = (set & mask) | (clear & ~mask);
    std::memcpy(at, &row, 8);
  }
}

void Framebuffer::DrawText(std::string_view text, int x, int y, int dx, int dy, GlyphFont font,
                           int fg, int bg) {
  if (text.empty() || (fg < 0 && bg < 0)) return;
  GlyphMark mark;
  mark.fg = static_cast<std::int8_t>(fg < 0 ? -1 : fg & 0x0F);
  mark.bg = static_cast<std::int8_t>(bg < 0 ? -1 : bg & 0x0F);
  mark.font = font;
  const int firstColumn = TextRecord::NearestColumn(x);
  for (std::size_t i = 0; i < text.size(); ++i) {
    mark.code = static_cast<std::uint8_t>(text[i]);
    mark.x = static_cast<std::int16_t>(x + dx * static_cast<int>(i));
    mark.y = static_cast<std::int16_t>(y + dy * static_cast<int>(i));
    // An opaque glyph paints over whatever text was under it; a transparent one only adds.
    if (mark.bg >= 0) text_.Forget(mark.x, mark.y, mark.x + 7, mark.y + mark.Height() - 1);
    PaintGlyph(mark);
    int row = TextRecord::NearestRow(mark.y, font);
    // On a level line character i is recorded in column firstColumn + i whatever dx is, so spacing
    // other than eight pixels neither skips nor doubles a column.
    int col = dy == 0 ? firstColumn + static_cast<int>(i) : TextRecord::NearestColumn(mark.x);
    text_.Place(row, col, mark);
  }
  ++generation_;
}

// Both ends are inclusive: left -5 and right 3 become 0 to 3, four pixels a row. An area wholly
// off the screen changes nothing, not even generation_.
void Framebuffer::FillClipped(int left, int top, int right, int bottom, int colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kScreenWidth - 1);
  bottom = std::min(bottom, kScreenHeight - 1);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    std::memset(&pixels_[y * kScreenWidth + left], colour & 0x0F, right - left + 1);
  }
  text_.Forget(left, top, right, bottom);
  ++generation_;
}

void Framebuffer::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  if (x1 == x2 || y1 == y2) {
    FillClipped(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), colour);
    return;
  }
  // Bresenham for the slanted case; SetPixel clips each point.
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // dy is kept negative, so err balances the two directions. From (0,0) to (3,1) err starts at 2,
  // and the points are (0,0), (1,0), (2,1) and (3,1).
  int err = dx + dy;
  for (;;) {
    SetPixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    // Both tests use this one value, taken before err changes, so a single pass can step in x and
    // y together.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Framebuffer::DrawBox(int x1, int y1, int x2, int y2, int colour) {
  DrawLine(x1, y1, x2, y1, colour);
  DrawLine(x1, y2, x2, y2, colour);
  DrawLine(x1, y1, x1, y2, colour);
  DrawLine(x2, y1, x2, y2, colour);
}

void Framebuffer::FillBox(int x1, int y1, int x2, int y2, int colour) {
  FillClipped(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), colour);
}

void Framebuffer::Clear(int colour) {
  FillClipped(0, 0, kScreenWidth - 1, kScreenHeight - 1, colour);
}

// The corners may come in any order, and the block holds only the part on the screen. Saving x
// from -4 to 11 gives a block 12 wide that starts at 0, so it goes back to x 0, not -4. Off the
// screen the block is empty.
PixelBlock Framebuffer::SaveRect(int x1, int y1, int x2, int y2) const {
  int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), kScreenWidth - 1);
  int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  PixelBlock block;
  if (left > right || top > bottom) return block;
  block.width = right - left + 1;
  block.height = bottom - top + 1;
  block.pixels.resize(static_cast<std::size_t>(block.width) * block.height);
  for (int row = 0; row < block.height; ++row) {
    std::memcpy(&block.pixels[row * block.width], &pixels_[(top + row) * kScreenWidth + left],
                block.width);
  }
  block.glyphs = text_.Lift(left, top, right, bottom);
  return block;
}

void Framebuffer::RestoreRect(int x1, int y1, const PixelBlock& block) {
  for (int row = 0; row < block.height; ++row) {
    int y = y1 + row;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int col = 0; col < block.width; ++col) {
      int x = x1 + col;
      if (x < 0 || x >= kScreenWidth) continue;
      pixels_[y * kScreenWidth + x] = block.pixels[row * block.width + col];
    }
  }
  if (block.width > 0 && block.height > 0) {
    // The text being covered is forgotten first; in the other order the glyphs just put back would
    // be forgotten too.
    text_.Forget(x1, y1, x1 + block.width - 1, y1 + block.height - 1);
    text_.Drop(x1, y1, block.glyphs);
  }
  ++generation_;
}

}  // namespace bluefern
