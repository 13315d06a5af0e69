/*
 * Paints points, lines, boxes, saved blocks and text into one array of palette indices, keeping
 * two companions in step with it: the changed rows and the text record. Straight lines and fills
 * go through FillClipped, slanted lines through SetPixel. PaintText sends opaque, unscaled 8 x 16
 * text lying wholly on the screen to PaintCellRun and other text glyph by glyph to PaintGlyph. It
 * enters the glyphs in the record only after painting, since opaque painting first forgets what
 * stood there.
 */
#include "platform/display/framebuffer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/display/font_data.h"

namespace bluefern {
namespace {

// For each glyph-row byte, eight bytes of 0xFF where the bit is set, leftmost pixel first.
// Lets a glyph row be painted as one 64-bit blend instead of eight pixel writes.
constexpr std::array<std::uint64_t, 256> MakeExpansion() {
  std::array<std::uint64_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    std::uint64_t mask = 0;
    for (int pixel = 0; pixel < 8; ++pixel) {
      // Pixel 0 goes into the lowest byte, which a little-endian machine stores first, at the
      // leftmost pixel: 0xC0 gives 0xFFFF, the two left pixels.
      if (bits & (0x80 >> pixel)) mask |= std::uint64_t{0xFF} << (8 * pixel);
    }
    table[bits] = mask;
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kExpand = MakeExpansion();

// Copies the index into all eight bytes: 5 gives 0x0505050505050505.
std::uint64_t Repeat(Colour colour) { return std::uint64_t{0x0101010101010101} * colour.Index(); }

constexpr int kGlyphWidth = 8;

}  // namespace

Framebuffer::Framebuffer() = default;

void Framebuffer::SetPixel(Point p, Colour colour) {
  if (p.x < 0 || p.y < 0 || p.x >= kScreenWidth || p.y >= kScreenHeight) return;
  pixels_[p.y * kScreenWidth + p.x] = colour.Index();
  text_.Forget({p.x, p.y, p.x, p.y});
  changed_.Add(p.y);
}

void Framebuffer::FillClipped(const Rect& box, Colour colour) {
  // Normalized must come first, because Intersected expects ordered corners; swapped ones would
  // look empty and nothing would be painted.
  const Rect clipped = box.Normalized().Intersected(kScreenRect);
  if (clipped.IsEmpty()) return;
  for (int y = clipped.top; y <= clipped.bottom; ++y) {
    std::memset(&pixels_[y * kScreenWidth + clipped.left], colour.Index(), clipped.Width());
  }
  text_.Forget(clipped);
  changed_.Add(clipped.top, clipped.bottom);
}

void Framebuffer::DrawLine(Point from, Point to, Colour colour) {
  if (from.x == to.x || from.y == to.y) {
    FillClipped(Rect::Spanning(from, to), colour);
    return;
  }
  // Bresenham for the slanted case; SetPixel clips each point.
  int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
  int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
  // dy is held negative, so err balances both axes. From (0, 0) to (3, 1), dx is 3, dy -1 and err
  // starts at 2; the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
  int err = dx + dy;
  for (Point p = from;;) {
    SetPixel(p, colour);
    if (p == to) break;
    // Taken once per step, so that the y test is not swayed by the x test's change to err; when
    // both pass, the step is diagonal.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      p.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      p.y += sy;
    }
  }
}

void Framebuffer::DrawBox(const Rect& box, Colour colour) {
  DrawLine(box.TopLeft(), box.TopRight(), colour);
  DrawLine(box.BottomLeft(), box.BottomRight(), colour);
  DrawLine(box.TopLeft(), box.BottomLeft(), colour);
  DrawLine(box.TopRight(), box.BottomRight(), colour);
}

void Framebuffer::FillBox(const Rect& box, Colour colour) { FillClipped(box, colour); }

void Framebuffer::Clear(Colour colour) { FillClipped(kScreenRect, colour); }

PixelBlock Framebuffer::SaveRect(const Rect& rect) const {
  // The block starts at the clipped corner, not the one asked for: x from -10 to 20 gives a block
  // 21 wide whose first column is x 0, and that is where it must be restored.
  const Rect clipped = rect.Normalized().Intersected(kScreenRect);
  PixelBlock block;
  if (clipped.IsEmpty()) return block;
  block.width = clipped.Width();
  block.height = clipped.Height();
  block.pixels.resize(static_cast<std::size_t>(block.width) * block.height);
  for (int row = 0; row < block.height; ++row) {
    std::memcpy(&block.pixels[row * block.width],
                &pixels_[(clipped.top + row) * kScreenWidth + clipped.left], block.width);
  }
  block.glyphs = text_.Lift(clipped);
  return block;
}

void Framebuffer::RestoreRect(Point topLeft, const PixelBlock& block) {
  for (int row = 0; row < block.height; ++row) {
    int y = topLeft.y + row;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int col = 0; col < block.width; ++col) {
      int x = topLeft.x + col;
      if (x < 0 || x >= kScreenWidth) continue;
      pixels_[y * kScreenWidth + x] = block.pixels[row * block.width + col];
    }
  }
  if (block.width == 0 || block.height == 0) return;
  // Forget has to precede Drop, or it would wipe the glyphs just put back.
  text_.Forget({topLeft.x, topLeft.y, topLeft.x + block.width - 1, topLeft.y + block.height - 1});
  text_.Drop(topLeft, block.glyphs);
  changed_.Add(topLeft.y, topLeft.y + block.height - 1);
}

void Framebuffer::PaintText(Point at, std::string_view codes, Point step, GlyphFont font,
                            std::optional<Colour> fg, std::optional<Colour> bg) {
  if (codes.empty() || (!fg && !bg)) return;
  const int height = font == GlyphFont::k8x8 ? 8 : 16;
  // From the first glyph's left edge to the last one's right edge: three codes at step 8 give 8 *
  // 2 + 8 = 24. The early return for empty codes keeps size() - 1 from wrapping.
  const int width = step.x * static_cast<int>(codes.size() - 1) + kGlyphWidth;
  if (font == GlyphFont::k8x16 && fg && bg && step == Point{kGlyphWidth, 0} && at.x >= 0 &&
      at.y >= 0 && at.x + width <= kScreenWidth && at.y + height <= kScreenHeight) {
    PaintCellRun(at, codes, *fg, *bg);
  } else {
    Point glyph = at;
    for (unsigned char c : codes) {
      // An opaque glyph of a text ends the glyphs under it; a transparent one only adds.
      if (bg) text_.Forget({glyph.x, glyph.y, glyph.x + kGlyphWidth - 1, glyph.y + height - 1});
      GlyphMark mark{c, fg, bg, font, glyph};
      std::array<std::uint8_t, 16> rows{};
      const int rowCount = font == GlyphFont::k8x16 ? 16 : 8;
      // A k8x8Tall glyph is 16 pixel rows high but has 8 distinct ones: rows 0, 2, up to 14 are
      // fetched here, and a rowRepeat of 2 paints each twice.
      for (int r = 0; r < rowCount; ++r) rows[r] = mark.Row(font == GlyphFont::k8x8Tall ? 2 * r : r);
      PaintGlyph(glyph, std::span(rows.data(), rowCount), font == GlyphFont::k8x8Tall ? 2 : 1, fg,
                 bg);
      glyph = glyph + step;
    }
  }
  // A text along one line fills consecutive cells from the cell nearest its first glyph.
  const int firstColumn = TextRecord::NearestColumn(at.x);
  Point glyph = at;
  for (std::size_t i = 0; i < codes.size(); ++i, glyph = glyph + step) {
    // On a level line the cells are counted, not rounded one by one, so whatever step.x is, no two
    // glyphs share a cell and none is skipped.
    const int col = step.y == 0 ? firstColumn + static_cast<int>(i) : TextRecord::NearestColumn(glyph.x);
    text_.Place(TextRecord::NearestRow(glyph.y, font), col,
                GlyphMark{static_cast<std::uint8_t>(codes[i]), fg, bg, font, glyph});
  }
}

void Framebuffer::PaintGlyph(Point at, std::span<const std::uint8_t> rows, int rowRepeat,
                             std::optional<Colour> fg, std::optional<Colour> bg) {
  if (rows.empty() || rowRepeat < 1 || (!fg && !bg)) return;
  const int height = static_cast<int>(rows.size()) * rowRepeat;
  if (at.x < 0 || at.y < 0 || at.x + kGlyphWidth > kScreenWidth || at.y + height > kScreenHeight) {
    PaintGlyphClipped(at, rows, rowRepeat, fg, bg);
    return;
  }
  // Wholly on the screen, the common case: each pixel row is one 64-bit blend, and with both
  // colours given one store with nothing of the old pixels read.
  std::uint8_t* pixel = &pixels_[at.y * kScreenWidth + at.x];
  if (fg && bg) {
    const std::uint64_t set = Repeat(*fg), clear = Repeat(*bg);
    for (std::uint8_t bits : rows) {
      const std::uint64_t mask = kExpand[bits];
      // With bits 0xF0, fg 15 and bg 1, the four left pixels become 15 and the four right ones 1.
      const std::uint64_t row = (set & mask) | (clear & ~mask);
      for (int copy = 0; copy < rowRepeat; ++copy, pixel += kScreenWidth) {
        // memcpy, because at.x may be any column and the address need not be aligned for a 64-bit
        // store.
        std::memcpy(pixel, &row, kGlyphWidth);
      }
    }
  } else {
    // One colour over the old pixels: set bits (fg) or clear bits (bg) only.
    const std::uint64_t ink = Repeat(fg ? *fg : *bg);
    for (std::uint8_t bits : rows) {
      // With only bg given the mask is inverted: bits 0xF0 then paint the four right pixels and
      // leave the left ones.
      const std::uint64_t mask = fg ? kExpand[bits] : ~kExpand[bits];
      for (int copy = 0; copy < rowRepeat; ++copy, pixel += kScreenWidth) {
        // continue still runs the loop's increment, so pixel moves down a row.
        if (mask == 0) continue;  // nothing of this row shows
        std::uint64_t row;
        std::memcpy(&row, pixel, kGlyphWidth);
        row = (ink & mask) | (row & ~mask);
        std::memcpy(pixel, &row, kGlyphWidth);
      }
    }
  }
  changed_.Add(at.y, at.y + height - 1);
}

void Framebuffer::PaintCellRun(Point at, std::string_view codes, Colour fg, Colour bg) {
  constexpr int kRows = 16;
  text_.Forget({at.x, at.y, at.x + kGlyphWidth * static_cast<int>(codes.size()) - 1,
                at.y + kRows - 1});
  // The common case (a print run redraws a form for every match): one store per glyph row,
  // nothing of the old pixels read.
  const std::uint64_t set = Repeat(fg), clear = Repeat(bg);
  for (int r = 0; r < kRows; ++r) {
    std::uint8_t* pixel = &pixels_[(at.y + r) * kScreenWidth + at.x];
    // unsigned char keeps codes 128 to 255 from becoming negative indices into the font. Nothing
    // is clipped here; PaintText has checked the bounds.
    for (unsigned char c : codes) {
      const std::uint64_t mask = kExpand[kFont8x16[c][r]];
      const std::uint64_t row = (set & mask) | (clear & ~mask);
      std::memcpy(pixel, &row, kGlyphWidth);
      pixel += kGlyphWidth;
    }
  }
  changed_.Add(at.y, at.y + kRows - 1);
}

// A glyph that strays off the screen: pixel by pixel, dropping those off it.
void Framebuffer::PaintGlyphClipped(Point at, std::span<const std::uint8_t> rows, int rowRepeat,
                                    std::optional<Colour> fg, std::optional<Colour> bg) {
  for (int r = 0; r < static_cast<int>(rows.size()) * rowRepeat; ++r) {
    const int y = at.y + r;
    if (y < 0 || y >= kScreenHeight) continue;
    // With rowRepeat 2, pixel rows 4 and 5 both show glyph row 2.
    const std::uint8_t bits = rows[r / rowRepeat];
    for (int pixel = 0; pixel < kGlyphWidth; ++pixel) {
      const int x = at.x + pixel;
      // An absent colour leaves the pixel as it is.
      std::optional<Colour> colour = (bits & (0x80 >> pixel)) ? fg : bg;
      if (colour && x >= 0 && x < kScreenWidth) pixels_[y * kScreenWidth + x] = colour->Index();
    }
    changed_.Add(y);
  }
}

// Copying and resetting together means each mark is handed out once; a caller that drops the
// result loses those rows.
RowSet Framebuffer::TakeChangedRows() {
  RowSet taken = changed_;
  changed_ = RowSet{};
  return taken;
}

}  // namespace bluefern
