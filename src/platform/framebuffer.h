// The 640 x 480 screen as palette indices, and the clipped drawing primitives on it.
//
// The framebuffer owns the pixels. Lines, boxes, filled boxes and glyphs clip to the screen.
// Every change bumps Generation(), which the presenting backend compares to decide whether the
// window needs a new frame. Beside the pixels it keeps a record of which glyph stands in which
// text cell (text_record.h), for the terminal.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text_record.h"

namespace bluefern {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// A saved rectangle of pixels, as SaveRect returns it.
struct PixelBlock {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row-major, width * height
  std::vector<SavedGlyph> glyphs;    // the texts wholly inside it
};

class Framebuffer {
 public:
  Framebuffer();

  // Pre: 0 <= x < 640 and 0 <= y < 480.
  std::uint8_t Pixel(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
  // Writes one pixel; a pixel off the screen is ignored.
  void SetPixel(int x, int y, int colour);

  // Solid line, both end pixels included, ends in any order, clipped.
  void DrawLine(int x1, int y1, int x2, int y2, int colour);
  // Rectangle outline, corners included, corners in any order, clipped.
  void DrawBox(int x1, int y1, int x2, int y2, int colour);
  // Filled rectangle, corners included, corners in any order, clipped.
  void FillBox(int x1, int y1, int x2, int y2, int colour);
  void Clear(int colour);

  // The pixels of the rectangle, clipped to the screen.
  PixelBlock SaveRect(int x1, int y1, int x2, int y2) const;
  // Puts a saved block back with its top left corner at (x1, y1), clipped.
  void RestoreRect(int x1, int y1, const PixelBlock& block);

  // Draws text, one glyph per byte, the first with its top left pixel at (x, y) and each next
  // one (dx, dy) further: fg paints the glyph's set pixels and bg the others, -1 leaving them
  // as they are. Glyphs are clipped to the screen.
  void DrawText(std::string_view text, int x, int y, int dx, int dy, GlyphFont font, int fg,
                int bg);

  const std::uint8_t* Data() const { return pixels_.data(); }
  const TextRecord& Text() const { return text_; }
  std::uint64_t Generation() const { return generation_; }

 private:
  void FillClipped(int left, int top, int right, int bottom, int colour);
  void PaintGlyph(const GlyphMark& mark);

  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels_{};
  std::uint64_t generation_ = 0;
  TextRecord text_;
};

}  // namespace bluefern
