#include "platform/display/terminal_cells.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "platform/display/font_data.h"

namespace bluefern {
namespace {

constexpr int kColours = 16;

// The 128 pixels of a cell as bits, pixel (r, c) at bit 8 * r + c (rows 0..7 in upper).
struct CellBits {
  std::uint64_t upper = 0;
  std::uint64_t lower = 0;

  constexpr void Set(int r, int c) {
    if (r < 8) {
      upper |= std::uint64_t{1} << (8 * r + c);
    } else {
      lower |= std::uint64_t{1} << (8 * (r - 8) + c);
    }
  }
  constexpr bool Has(int r, int c) const {
    return r < 8 ? (upper >> (8 * r + c)) & 1 : (lower >> (8 * (r - 8) + c)) & 1;
  }
  constexpr CellBits operator&(CellBits o) const { return {upper & o.upper, lower & o.lower}; }
  constexpr CellBits operator|(CellBits o) const { return {upper | o.upper, lower | o.lower}; }
  constexpr CellBits operator~() const { return {~upper, ~lower}; }
  int Count() const { return std::popcount(upper) + std::popcount(lower); }
  bool Empty() const { return (upper | lower) == 0; }
};

// A block character and the pixels it paints in its foreground colour.
struct BlockShape {
  char32_t ch;
  CellBits on;
};

template <typename Inside>
constexpr CellBits ShapeOf(Inside inside) {
  CellBits bits;
  for (int r = 0; r < kCellPixelHeight; ++r) {
    for (int c = 0; c < kCellPixelWidth; ++c) {
      if (inside(r, c)) bits.Set(r, c);
    }
  }
  return bits;
}

// The blocks whose two parts are each at least a third of the cell across their split: the
// lower three, four and five eighths, the left three, four and five eighths, and the
// quadrants. The shapes with the colours the other way round (an upper block is a lower block
// inverted) are tried by swapping the two colours. Halves first, so that on equal cost the
// plainest shape wins.
constexpr std::array<BlockShape, 11> kShapes = {{
    {U'▄', ShapeOf([](int r, int) { return r >= 8; })},
    {U'▌', ShapeOf([](int, int c) { return c < 4; })},
    {U'▃', ShapeOf([](int r, int) { return r >= 10; })},
    {U'▅', ShapeOf([](int r, int) { return r >= 6; })},
    {U'▍', ShapeOf([](int, int c) { return c < 3; })},
    {U'▋', ShapeOf([](int, int c) { return c < 5; })},
    {U'▘', ShapeOf([](int r, int c) { return r < 8 && c < 4; })},
    {U'▝', ShapeOf([](int r, int c) { return r < 8 && c >= 4; })},
    {U'▖', ShapeOf([](int r, int c) { return r >= 8 && c < 4; })},
    {U'▗', ShapeOf([](int r, int c) { return r >= 8 && c >= 4; })},
    {U'▚', ShapeOf([](int r, int c) { return (r < 8) == (c < 4); })},
}};

// Light box-drawing characters by the arms that leave the cell: bit 1 up, 2 down, 4 left,
// 8 right.
constexpr char32_t kBoxByArms[16] = {
    U' ', U'╵', U'╷', U'│', U'╴', U'┘', U'┐', U'┤', U'╶', U'└', U'┌', U'├', U'─', U'┴', U'┬', U'┼',
};

// The pixels of one cell, by colour, with the pixels that belong to texts left out.
struct CellPixels {
  std::array<CellBits, kColours> byColour{};
  std::array<int, kColours> count{};

  int Majority() const {
    int best = 0;
    for (int c = 1; c < kColours; ++c) {
      if (count[c] > count[best]) best = c;
    }
    return best;
  }
};

// A button's hot-key mark under a glyph of the 8 x 8 font: a bar of the glyph's colour, most
// of its width, in the few rows below it. Its pixels, wherever they lie; none when there is no
// such bar.
std::optional<Rect> HotKeyMark(const Framebuffer& screen, const GlyphMark& mark) {
  constexpr int kRowsBelow = 3;
  if (mark.font != GlyphFont::k8x8 || !mark.fg || mark.bg) return std::nullopt;
  const int left = std::max(mark.at.x, 0), right = std::min(mark.at.x + 7, kScreenWidth - 1);
  const int below = mark.at.y + mark.Height();
  std::optional<Rect> bar;
  for (int y = std::max(below, 0); y < std::min(below + kRowsBelow, kScreenHeight); ++y) {
    int run = 0;
    for (int x = left; x <= right; ++x) run += screen.Pixel({x, y}) == *mark.fg;
    if (run < kCellPixelWidth - 2) continue;
    if (!bar) bar = Rect{left, y, right, y};
    bar->bottom = y;
  }
  return bar;
}

// What the texts painted in the converted rows (and the rows next to them), for the cells they
// spill into: a transparent text's glyph pixels belong to its own cell and are left out there;
// an opaque text's pixels count as its background, which is what the window shows around it.
class TextPixels {
 public:
  static constexpr std::int8_t kNone = -2;  // not a text's pixel
  static constexpr std::int8_t kLeftOut = -1;

  TextPixels(const Framebuffer& screen, int firstRow, int lastRow)
      : firstY_(std::max(0, firstRow - 1) * kCellPixelHeight),
        lastY_(std::min(kTextRows - 1, lastRow + 1) * kCellPixelHeight + kCellPixelHeight - 1),
        colours_(static_cast<std::size_t>(lastY_ - firstY_ + 1) * kScreenWidth, kNone) {
    for (int row = std::max(0, firstRow - 2); row <= std::min(kTextRows - 1, lastRow + 2); ++row) {
      for (int col = 0; col < kTextColumns; ++col) {
        const GlyphMark* mark = screen.Text().At(row, col);
        if (!mark) continue;
        Paint(*mark);
        if (std::optional<Rect> bar = HotKeyMark(screen, *mark)) LeaveOut(*bar);
      }
    }
  }
  // kNone, kLeftOut, or the colour the pixel counts as.
  std::int8_t At(int x, int y) const {
    if (y < firstY_ || y > lastY_) return kNone;
    return colours_[(y - firstY_) * kScreenWidth + x];
  }

 private:
  void Paint(const GlyphMark& mark) {
    for (int r = 0; r < mark.Height(); ++r) {
      int y = mark.at.y + r;
      if (y < firstY_ || y > lastY_) continue;
      std::uint8_t bits = mark.bg ? 0xFF : mark.Row(r);
      for (int b = 0; b < 8; ++b) {
        int x = mark.at.x + b;
        if ((bits & (0x80 >> b)) && x >= 0 && x < kScreenWidth) {
          colours_[(y - firstY_) * kScreenWidth + x] =
              mark.bg ? static_cast<std::int8_t>(mark.bg->Index()) : kLeftOut;
        }
      }
    }
  }

  void LeaveOut(const Rect& box) {
    for (int y = std::max(box.top, firstY_); y <= std::min(box.bottom, lastY_); ++y) {
      for (int x = box.left; x <= box.right; ++x) colours_[(y - firstY_) * kScreenWidth + x] = kLeftOut;
    }
  }

  int firstY_;
  int lastY_;
  std::vector<std::int8_t> colours_;
};

CellPixels ReadCell(const Framebuffer& screen, const TextPixels& text, int row, int col) {
  CellPixels cell;
  const std::uint8_t* pixels = screen.Data();
  const int x0 = col * kCellPixelWidth, y0 = row * kCellPixelHeight;
  for (int r = 0; r < kCellPixelHeight; ++r) {
    for (int c = 0; c < kCellPixelWidth; ++c) {
      std::int8_t textColour = text.At(x0 + c, y0 + r);
      if (textColour == TextPixels::kLeftOut) continue;
      int colour = textColour >= 0 ? textColour : pixels[(y0 + r) * kScreenWidth + x0 + c];
      cell.byColour[colour].Set(r, c);
      ++cell.count[colour];
    }
  }
  if (cell.count == std::array<int, kColours>{}) {
    // Nothing but text pixels: the cell is read as it is.
    for (int r = 0; r < kCellPixelHeight; ++r) {
      for (int c = 0; c < kCellPixelWidth; ++c) {
        int colour = pixels[(y0 + r) * kScreenWidth + x0 + c];
        cell.byColour[colour].Set(r, c);
        ++cell.count[colour];
      }
    }
  }
  return cell;
}

// Whether a bar of one colour lies over the bottom rows of an opaque 8 x 16 glyph where the
// glyph did not paint it: the field editor's cursor, on.
bool CursorOver(const Framebuffer& screen, const GlyphMark& mark) {
  if (!mark.bg || !mark.fg || mark.font != GlyphFont::k8x16) return false;
  const Rect box = mark.Box();
  if (box.left < 0 || box.right >= kScreenWidth || box.bottom >= kScreenHeight) return false;
  const Colour bar = screen.Pixel({box.left, box.bottom});
  bool repainted = false;
  for (int r = kCellPixelHeight - kCursorBarRows; r < kCellPixelHeight; ++r) {
    for (int c = 0; c < kCellPixelWidth; ++c) {
      const Colour pixel = screen.Pixel({box.left + c, box.top + r});
      if (pixel != bar) return false;
      const bool stroke = mark.Row(r) & (0x80 >> c);
      repainted = repainted || pixel != (stroke ? *mark.fg : *mark.bg);
    }
  }
  return repainted && bar != *mark.bg;
}

// The colour most of a glyph's own box shows between its strokes: what the window shows
// around the letter.
std::optional<Colour> AroundGlyph(const Framebuffer& screen, const GlyphMark& mark) {
  std::array<int, kColours> count{};
  const Rect box = mark.Box();
  for (int r = 0; r < mark.Height(); ++r) {
    for (int c = 0; c < kCellPixelWidth; ++c) {
      const Point at{box.left + c, box.top + r};
      if (at.x < 0 || at.x >= kScreenWidth || at.y < 0 || at.y >= kScreenHeight) continue;
      if (!(mark.Row(r) & (0x80 >> c))) ++count[screen.Pixel(at).Index()];
    }
  }
  const auto best = std::max_element(count.begin(), count.end());
  if (*best == 0) return std::nullopt;
  return Colour(static_cast<int>(best - count.begin()));
}

TerminalCell GlyphCell(const Framebuffer& screen, const GlyphMark& mark, const CellPixels& pixels) {
  TerminalCell cell;
  char32_t ch = kCp437Unicode[mark.code];
  cell.ch = ch == 0 ? U' ' : ch;
  cell.fg = mark.fg.value_or(Colour(pixels.Majority()));
  cell.bg = mark.bg.value_or(Colour(pixels.Majority()));
  if (!mark.bg && cell.bg == cell.fg) {
    // A label whose last letters run past its face (a narrower step than the cells') would
    // vanish on the cell's colour: it keeps the colour around its glyph instead.
    cell.bg = AroundGlyph(screen, mark).value_or(cell.bg);
  }
  cell.reverse = CursorOver(screen, mark);
  cell.underline = cell.fg != cell.bg && HotKeyMark(screen, mark).has_value();
  return cell;
}

// The cell a line was found in, for what lies beyond its edges.
struct CellPlace {
  const Framebuffer& screen;
  int row, col;
};

constexpr int kThickestLine = 2;

// Whether a band of a line's colour that lies on the cell's edge (its pixels along the edge
// in `along`, `inside` thick) goes on beyond the edge for most of its length, thicker in all
// than a line: the edge of a face that ends there, not a frame's line.
bool GoesOnBeyond(const CellPlace& place, const CellBits& along, bool rows, int edge, int step,
                  int inside, Colour colour) {
  const int x0 = place.col * kCellPixelWidth, y0 = place.row * kCellPixelHeight;
  const int length = rows ? kCellPixelWidth : kCellPixelHeight;
  int onEdge = 0, thick = 0;
  for (int i = 0; i < length; ++i) {
    const int r = rows ? edge : i, c = rows ? i : edge;
    if (!along.Has(r, c)) continue;
    ++onEdge;
    int beyond = 0;
    for (int d = 1; inside + beyond <= kThickestLine; ++d) {
      const Point at{x0 + c + (rows ? 0 : step * d), y0 + r + (rows ? step * d : 0)};
      if (at.x < 0 || at.x >= kScreenWidth || at.y < 0 || at.y >= kScreenHeight) break;
      if (place.screen.Pixel(at) != colour) break;
      ++beyond;
    }
    thick += inside + beyond > kThickestLine;
  }
  return 2 * thick > onEdge;
}

// The rarer colour of a two-colour cell as thin lines, when that is what it is.
bool LineCell(const CellPlace& place, const CellBits& line, int lineColour, int otherColour,
              TerminalCell& out) {
  std::array<int, kCellPixelHeight> perRow{};
  for (int r = 0; r < kCellPixelHeight; ++r) {
    for (int c = 0; c < kCellPixelWidth; ++c) perRow[r] += line.Has(r, c);
  }
  // Rows the line runs along (at least half the width), then the columns that hold the rest
  // of it; each at most two side by side.
  int firstRow = -1, lastRow = -1, firstCol = -1, lastCol = -1;
  for (int r = 0; r < kCellPixelHeight; ++r) {
    if (perRow[r] * 2 < kCellPixelWidth) continue;
    if (firstRow < 0) firstRow = r;
    lastRow = r;
  }
  for (int c = 0; c < kCellPixelWidth; ++c) {
    bool outsideRows = false;
    for (int r = 0; r < kCellPixelHeight; ++r) {
      bool inRows = firstRow >= 0 && r >= firstRow && r <= lastRow;
      outsideRows = outsideRows || (!inRows && line.Has(r, c));
    }
    if (!outsideRows) continue;
    if (firstCol < 0) firstCol = c;
    lastCol = c;
  }
  if (firstRow < 0 && firstCol < 0) return false;
  if ((firstRow >= 0 && lastRow - firstRow >= kThickestLine) ||
      (firstCol >= 0 && lastCol - firstCol >= kThickestLine)) {
    return false;
  }
  const Colour colour(lineColour);
  const int rowsThick = lastRow - firstRow + 1, colsThick = lastCol - firstCol + 1;
  if (firstRow == 0 && GoesOnBeyond(place, line, true, 0, -1, rowsThick, colour)) return false;
  if (firstRow >= 0 && lastRow == kCellPixelHeight - 1 &&
      GoesOnBeyond(place, line, true, lastRow, 1, rowsThick, colour)) {
    return false;
  }
  if (firstCol == 0 && GoesOnBeyond(place, line, false, 0, -1, colsThick, colour)) return false;
  if (firstCol >= 0 && lastCol == kCellPixelWidth - 1 &&
      GoesOnBeyond(place, line, false, lastCol, 1, colsThick, colour)) {
    return false;
  }
  CellBits covered;
  for (int r = 0; r < kCellPixelHeight; ++r) {
    for (int c = 0; c < kCellPixelWidth; ++c) {
      bool inRows = firstRow >= 0 && r >= firstRow && r <= lastRow;
      bool inCols = firstCol >= 0 && c >= firstCol && c <= lastCol;
      if (inRows || inCols) covered.Set(r, c);
    }
  }
  if (!(line & ~covered).Empty()) return false;

  auto reaches = [&](int r, int c) { return line.Has(r, c); };
  int arms = 0;
  if (firstCol >= 0) {
    for (int c = firstCol; c <= lastCol; ++c) {
      if (reaches(0, c)) arms |= 1;
      if (reaches(kCellPixelHeight - 1, c)) arms |= 2;
    }
  }
  if (firstRow >= 0) {
    for (int r = firstRow; r <= lastRow; ++r) {
      if (reaches(r, 0)) arms |= 4;
      if (reaches(r, kCellPixelWidth - 1)) arms |= 8;
    }
  }
  // A stub that ends inside the cell is a line's end, a corner's tip or a bevel's edge, none
  // of which the eye needs.
  if (std::popcount(static_cast<unsigned>(arms)) < 2) return false;
  out.fg = Colour(lineColour);
  out.bg = Colour(otherColour);
  out.ch = kBoxByArms[arms];
  return out.ch != U' ';
}

// The pixels next to a shape's, up, down, left and right, within the cell.
CellBits Beside(const CellBits& bits) {
  CellBits near;
  for (int r = 0; r < kCellPixelHeight; ++r) {
    for (int c = 0; c < kCellPixelWidth; ++c) {
      if (!bits.Has(r, c)) continue;
      if (r > 0) near.Set(r - 1, c);
      if (r + 1 < kCellPixelHeight) near.Set(r + 1, c);
      if (c > 0) near.Set(r, c - 1);
      if (c + 1 < kCellPixelWidth) near.Set(r, c + 1);
    }
  }
  return near & ~bits;
}

// A colour thinner than this many of a cell's pixels (a third) is not drawn as a block's part.
constexpr int kThird = (kCellPixelWidth * kCellPixelHeight + 2) / 3;

// A cell that is neither a text nor thin lines: the colour most of it shows, unless a block
// character of two of its colours, each at least a third of the cell across the split, shows
// it with at most half the pixels wrong. So the bevels and shadows of a few pixels, which the
// cell grid cannot draw, give way to the face beside them, and a panel's edge that cuts a cell
// in two stays where it lies.
TerminalCell BlockCell(const CellPlace& place, const CellPixels& pixels) {
  std::array<int, kColours> colours{};
  int present = 0;
  for (int c = 0; c < kColours; ++c) {
    if (pixels.count[c] > 0) colours[present++] = c;
  }
  std::sort(colours.begin(), colours.begin() + present, [&](int a, int b) {
    return pixels.count[a] != pixels.count[b] ? pixels.count[a] > pixels.count[b] : a < b;
  });
  TerminalCell cell;
  cell.bg = Colour(colours[0]);
  if (present == 1) return cell;
  // For one shape, a colour costs its pixels outside the shape when it is the foreground,
  // inside when it is the background, and all of them when it is neither.
  const int total = kCellPixelWidth * kCellPixelHeight;
  const int blankCost = total - pixels.count[colours[0]];
  int bestCost = blankCost;
  const int candidates = std::min(present, 4);
  for (const BlockShape& shape : kShapes) {
    for (int i = 0; i < candidates; ++i) {
      const CellBits& on = pixels.byColour[colours[i]];
      const int onRight = (on & shape.on).Count();
      for (int j = 0; j < candidates; ++j) {
        if (i == j) continue;
        const int offRight = (pixels.byColour[colours[j]] & ~shape.on).Count();
        const int cost = total - onRight - offRight;
        if (cost < bestCost && 2 * cost <= blankCost && pixels.count[colours[i]] >= kThird &&
            pixels.count[colours[j]] >= kThird) {
          bestCost = cost;
          cell.ch = shape.ch;
          cell.fg = Colour(colours[i]);
          cell.bg = Colour(colours[j]);
        }
      }
    }
  }
  if (cell.ch != U' ') return cell;
  // A frame's line beside bevels or a shadow of other colours: the line on the commonest,
  // when that is what lies on both sides of it (not the gap between two bevels).
  for (int k = 1; k < present; ++k) {
    const CellBits& line = pixels.byColour[colours[k]];
    if (!(Beside(line) & ~pixels.byColour[colours[0]]).Empty()) continue;
    if (LineCell(place, line, colours[k], colours[0], cell)) return cell;
  }
  return cell;
}

}  // namespace

void ConvertCellRows(const Framebuffer& screen, int firstRow, int lastRow, CellScreen& cells) {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, kTextRows - 1);
  if (firstRow > lastRow) return;
  const TextRecord& text = screen.Text();
  const TextPixels textPixels(screen, firstRow, lastRow);

  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const CellPixels pixels = ReadCell(screen, textPixels, row, col);
      TerminalCell& cell = cells[row * kTextColumns + col];
      if (const GlyphMark* mark = text.At(row, col)) {
        cell = GlyphCell(screen, *mark, pixels);
      } else {
        cell = BlockCell({screen, row, col}, pixels);
      }
    }
  }
}

CellScreen ConvertCells(const Framebuffer& screen) {
  CellScreen cells{};
  ConvertCellRows(screen, 0, kTextRows - 1, cells);
  return cells;
}

}  // namespace bluefern
