// The 640 x 480 screen as palette indices, and the drawing primitives on it.
//
// The framebuffer owns the pixels and is the only writer of them. Lines, boxes and filled
// boxes clip to the screen, and so does the glyph blit that the text routines draw with
// (callers keep text on the screen; what strays off it is dropped, never written elsewhere).
//
// Beside the pixels it keeps the record of which glyph of which text stands in which text cell
// (text_record.h), for the terminal, which shows texts as characters: every text is drawn with
// PaintText, and every other writer forgets the glyphs it paints over.
//
// Every writer marks the rows it wrote, by itself. The backend that shows the screen takes
// the marked rows with TakeChangedRows() when it copies a frame out, which clears them, so
// that it need copy only what changed since its last frame, and nothing at all when nothing
// did. A backend that shows nothing may leave them.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/display/geometry.h"
#include "platform/display/palette.h"
#include "platform/display/row_set.h"
#include "platform/display/text_record.h"

namespace bluefern {

// A saved rectangle of pixels, as SaveRect returns it.
struct PixelBlock {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // palette indices, row-major, width * height
  std::vector<SavedGlyph> glyphs;    // the texts lying wholly inside it
};

class Framebuffer {
 public:
  Framebuffer();

  // Pre: p is on the screen.
  Colour Pixel(Point p) const { return Colour(pixels_[p.y * kScreenWidth + p.x]); }
  // Writes one pixel; a pixel off the screen is ignored.
  void SetPixel(Point p, Colour colour);

  // Solid line, both end pixels included, ends in any order, clipped.
  void DrawLine(Point from, Point to, Colour colour);
  // Rectangle outline, corners included, corners in any order, clipped.
  void DrawBox(const Rect& box, Colour colour);
  // Filled rectangle, corners included, corners in any order, clipped.
  void FillBox(const Rect& box, Colour colour);
  void Clear(Colour colour);

  // The pixels of the rectangle (corners in any order), clipped to the screen.
  PixelBlock SaveRect(const Rect& rect) const;
  // Puts a saved block back with its top left corner at topLeft, clipped.
  void RestoreRect(Point topLeft, const PixelBlock& block);

  // A text, one glyph per code in the given font, the first with its top left pixel at `at`
  // and each next one `step` further: set bits in fg, clear bits in bg, and kNoColour for
  // either leaves those pixels as they are. Pixels off the screen are dropped. Codes 128 to
  // 255, which the 8 x 8 font lacks, are their 8 x 16 glyph squeezed to 8 rows. The glyphs
  // enter the text record; an opaque one ends the glyphs it paints over.
  void PaintText(Point at, std::string_view codes, Point step, GlyphFont font,
                 std::optional<Colour> fg, std::optional<Colour> bg);

  // Which glyph stands in which text cell.
  const TextRecord& Text() const { return text_; }

  // Every pixel's palette index, row-major, 640 to a row.
  const std::uint8_t* Data() const { return pixels_.data(); }

  // The rows written since the last call, which clears them. For the backend that shows the
  // screen.
  RowSet TakeChangedRows();
  bool HasChangedRows() const { return !changed_.IsEmpty(); }

 private:
  void FillClipped(const Rect& box, Colour colour);
  // The glyph blit: an 8-pixel-wide glyph with its top left pixel at `at`. Glyph row r (bit 7
  // the leftmost pixel) is painted on the rowRepeat pixel rows from at.y + rowRepeat * r on.
  void PaintGlyph(Point at, std::span<const std::uint8_t> rows, int rowRepeat,
                  std::optional<Colour> fg, std::optional<Colour> bg);
  void PaintGlyphClipped(Point at, std::span<const std::uint8_t> rows, int rowRepeat,
                         std::optional<Colour> fg, std::optional<Colour> bg);
  // 8 x 16 glyphs side by side, both colours given, wholly on the screen: row by row across
  // the run, so that a long text costs little more than its pixel stores.
  void PaintCellRun(Point at, std::string_view codes, Colour fg, Colour bg);

  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels_{};
  RowSet changed_;
  TextRecord text_;
};

}  // namespace bluefern
