#include "platform/display/terminal_cells.h"

#include <algorithm>
#include <bit>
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

// Which way a block splits the cell, and so which neighbours lie across the split.
enum Split : int { kAcross, kDown, kBoth };  // top/bottom, left/right, all four
constexpr int kShapeSplits = 3;

// A block character and the pixels it paints in its foreground colour.
struct BlockShape {
  char32_t ch;
  CellBits on;
  Split split;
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

// Every shape once; the shapes with the colours the other way round (an upper block is a lower
// block inverted) are tried by swapping the two colours.
constexpr std::array<BlockShape, 19> MakeShapes() {
  std::array<BlockShape, 19> shapes{};
  int n = 0;
  // Halves first, so that on equal cost the plainest shape wins.
  shapes[n++] = {U'▄', ShapeOf([](int r, int) { return r >= 8; }), kAcross};
  shapes[n++] = {U'▌', ShapeOf([](int, int c) { return c < 4; }), kDown};
  for (int k = 1; k <= 7; ++k) {
    if (k == 4) continue;
    shapes[n++] = {static_cast<char32_t>(U'▀' + k),
                   ShapeOf([k](int r, int) { return r >= kCellPixelHeight - 2 * k; }), kAcross};
    shapes[n++] = {static_cast<char32_t>(U'▐' - k), ShapeOf([k](int, int c) { return c < k; }),
                   kDown};
  }
  shapes[n++] = {U'▘', ShapeOf([](int r, int c) { return r < 8 && c < 4; }), kBoth};
  shapes[n++] = {U'▝', ShapeOf([](int r, int c) { return r < 8 && c >= 4; }), kBoth};
  shapes[n++] = {U'▖', ShapeOf([](int r, int c) { return r >= 8 && c < 4; }), kBoth};
  shapes[n++] = {U'▗', ShapeOf([](int r, int c) { return r >= 8 && c >= 4; }), kBoth};
  shapes[n++] = {U'▚', ShapeOf([](int r, int c) { return (r < 8) == (c < 4); }), kBoth};
  return shapes;
}
constexpr std::array<BlockShape, 19> kShapes = MakeShapes();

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

// What the texts painted in the converted rows (and the rows next to them), for the cells they
// spill into: a transparent text's glyph pixels belong to its own cell and are left out there;
// an opaque text's pixels count as its background, which is what the window shows around it.
class TextPixels {
 public:
  static constexpr std::int8_t kNone = -2;  // not a text's pixel
  static constexpr std::int8_t kLeftOut = -1;

  TextPixels(const TextRecord& text, int firstRow, int lastRow)
      : firstY_(std::max(0, firstRow - 1) * kCellPixelHeight),
        lastY_(std::min(kTextRows - 1, lastRow + 1) * kCellPixelHeight + kCellPixelHeight - 1),
        colours_(static_cast<std::size_t>(lastY_ - firstY_ + 1) * kScreenWidth, kNone) {
    for (int row = std::max(0, firstRow - 2); row <= std::min(kTextRows - 1, lastRow + 2); ++row) {
      for (int col = 0; col < kTextColumns; ++col) {
        if (const GlyphMark* mark = text.At(row, col)) Paint(*mark);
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

TerminalCell GlyphCell(const GlyphMark& mark, const CellPixels& pixels, int row) {
  TerminalCell cell;
  char32_t ch = kCp437Unicode[mark.code];
  cell.ch = ch == 0 ? U' ' : ch;
  cell.fg = mark.fg.value_or(Colour(pixels.Majority()));
  cell.bg = mark.bg.value_or(Colour(pixels.Majority()));
  // The hot-key mark: a bar of the text's colour, most of a cell wide, below the glyph.
  const int below = mark.at.y + mark.Height() - row * kCellPixelHeight;
  for (int r = std::max(below, 0); r < kCellPixelHeight; ++r) {
    int run = 0;
    for (int c = 0; c < kCellPixelWidth; ++c) run += pixels.byColour[cell.fg.Index()].Has(r, c);
    if (run >= kCellPixelWidth - 2 && cell.fg != cell.bg) cell.underline = true;
  }
  return cell;
}

// The rarer colour of a two-colour cell as thin lines, when that is what it is.
bool LineCell(const CellBits& line, int lineColour, int otherColour, TerminalCell& out) {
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
  if ((firstRow >= 0 && lastRow - firstRow > 1) || (firstCol >= 0 && lastCol - firstCol > 1)) {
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
  out.fg = Colour(lineColour);
  out.bg = Colour(otherColour);
  out.ch = kBoxByArms[arms];
  // A line straight across on the cell's edge is that edge's one-eighth block.
  if (arms == 3 && firstRow < 0) {
    if (lastCol == 0) out.ch = U'▏';
    if (firstCol == kCellPixelWidth - 1) out.ch = U'▕';
  } else if (arms == 12 && firstCol < 0) {
    if (lastRow <= 1) out.ch = U'▔';
    if (firstRow >= kCellPixelHeight - 2) out.ch = U'▁';
  }
  return out.ch != U' ';
}

// Whether the cell's pixels of a colour reach each edge: bit 1 top, 2 bottom, 4 left, 8 right.
int EdgesTouched(const CellBits& bits) {
  int edges = 0;
  for (int c = 0; c < kCellPixelWidth; ++c) {
    if (bits.Has(0, c)) edges |= 1;
    if (bits.Has(kCellPixelHeight - 1, c)) edges |= 2;
  }
  for (int r = 0; r < kCellPixelHeight; ++r) {
    if (bits.Has(r, 0)) edges |= 4;
    if (bits.Has(r, kCellPixelWidth - 1)) edges |= 8;
  }
  return edges;
}

// neighbours: the colour each neighbouring cell shows most (top, bottom, left, right; -1 off
// the screen).
TerminalCell BlockCell(const CellPixels& pixels, const std::array<int, 4>& neighbours) {
  // weight[split][colour]: 2 for a pixel wrong, 1 when a neighbour across the split, on a side
  // the colour reaches, shows that colour anyway.
  std::array<std::array<int, kColours>, kShapeSplits> weight{};
  std::array<int, kColours> colours{};
  int present = 0;
  for (int c = 0; c < kColours; ++c) {
    if (pixels.count[c] == 0) continue;
    colours[present++] = c;
    const int edges = EdgesTouched(pixels.byColour[c]);
    auto shown = [&](int side) { return (edges & (1 << side)) && neighbours[side] == c; };
    weight[kAcross][c] = shown(0) || shown(1) ? 1 : 2;
    weight[kDown][c] = shown(2) || shown(3) ? 1 : 2;
    weight[kBoth][c] = std::min(weight[kAcross][c], weight[kDown][c]);
  }
  TerminalCell cell;
  if (present == 1) {
    cell.bg = Colour(colours[0]);
    return cell;
  }
  std::sort(colours.begin(), colours.begin() + present, [&](int a, int b) {
    return pixels.count[a] != pixels.count[b] ? pixels.count[a] > pixels.count[b] : a < b;
  });
  if (present == 2) {
    int rare = colours[1], common = colours[0];
    if (LineCell(pixels.byColour[rare], rare, common, cell)) return cell;
  }

  // A blank in the commonest colour, then every shape in every pairing of the commonest four.
  // For one shape, a colour costs its pixels outside the shape when it is the foreground,
  // inside when it is the background, and all of them when it is neither.
  int all[kShapeSplits][kColours] = {};
  int allTotal[kShapeSplits] = {};
  for (int split = 0; split < kShapeSplits; ++split) {
    for (int k = 0; k < present; ++k) {
      all[split][colours[k]] = weight[split][colours[k]] * pixels.count[colours[k]];
      allTotal[split] += all[split][colours[k]];
    }
  }
  int bestCost = allTotal[kBoth] - all[kBoth][colours[0]];
  cell.bg = Colour(colours[0]);
  const int candidates = std::min(present, 4);
  for (const BlockShape& shape : kShapes) {
    int asFg[4], asBg[4];
    for (int i = 0; i < candidates; ++i) {
      const CellBits& mine = pixels.byColour[colours[i]];
      asFg[i] = weight[shape.split][colours[i]] * (mine & ~shape.on).Count();
      asBg[i] = weight[shape.split][colours[i]] * (mine & shape.on).Count();
    }
    for (int i = 0; i < candidates; ++i) {
      for (int j = 0; j < candidates; ++j) {
        if (i == j) continue;
        const int on = colours[i], off = colours[j];
        int cost = allTotal[shape.split] - all[shape.split][on] - all[shape.split][off] + asFg[i] +
                   asBg[j];
        if (cost < bestCost) {
          bestCost = cost;
          cell.ch = shape.ch;
          cell.fg = Colour(on);
          cell.bg = Colour(off);
        }
      }
    }
  }
  return cell;
}

}  // namespace

void ConvertCellRows(const Framebuffer& screen, int firstRow, int lastRow, CellScreen& cells) {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, kTextRows - 1);
  if (firstRow > lastRow) return;
  const TextRecord& text = screen.Text();
  const TextPixels textPixels(text, firstRow, lastRow);

  // The rows to convert and one more on each side, whose cells' main colours the rule asks for.
  const int readFirst = std::max(firstRow - 1, 0), readLast = std::min(lastRow + 1, kTextRows - 1);
  std::vector<CellPixels> read;
  std::vector<int> shown;
  read.reserve(static_cast<std::size_t>(readLast - readFirst + 1) * kTextColumns);
  for (int row = readFirst; row <= readLast; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      read.push_back(ReadCell(screen, textPixels, row, col));
      const GlyphMark* mark = text.At(row, col);
      shown.push_back(mark && mark->bg ? mark->bg->Index() : read.back().Majority());
    }
  }
  auto shownAt = [&](int row, int col) {
    if (row < readFirst || row > readLast || col < 0 || col >= kTextColumns) return -1;
    return shown[(row - readFirst) * kTextColumns + col];
  };

  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const CellPixels& pixels = read[(row - readFirst) * kTextColumns + col];
      TerminalCell& cell = cells[row * kTextColumns + col];
      if (const GlyphMark* mark = text.At(row, col)) {
        cell = GlyphCell(*mark, pixels, row);
      } else {
        cell = BlockCell(pixels, {shownAt(row - 1, col), shownAt(row + 1, col),
                                  shownAt(row, col - 1), shownAt(row, col + 1)});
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
