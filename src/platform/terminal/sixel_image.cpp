#include "platform/terminal/sixel_image.h"

#include <algorithm>
#include <array>

#include "platform/display/palette.h"

namespace bluefern {
namespace {

constexpr int kBand = 6;  // pixel rows per sixel
constexpr char kNoPixels = '?';

// One colour's run of a band: the same sixel n times.
void AppendRun(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!' + std::to_string(count) + sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

std::vector<std::uint8_t> ScaledRows(const std::uint8_t* pixels, int first, int last,
                                     int cellWidth, int cellHeight) {
  const int width = kTextColumns * cellWidth;
  const int height = (last - first + 1) * cellHeight;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
  std::vector<int> fromX(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    fromX[x] = x / cellWidth * kCellPixelWidth + x % cellWidth * kCellPixelWidth / cellWidth;
  }
  for (int y = 0; y < height; ++y) {
    const int row = first + y / cellHeight;
    const int fromY = row * kCellPixelHeight + y % cellHeight * kCellPixelHeight / cellHeight;
    const std::uint8_t* line = pixels + fromY * kScreenWidth;
    std::uint8_t* to = out.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) to[x] = line[fromX[x]] & 0x0F;
  }
  return out;
}

std::string SixelImage(const std::vector<std::uint8_t>& pixels, int width, int height) {
  // Pixels left as they are where no colour sets them (P2 = 1); the raster attributes give
  // the size, at a pixel aspect of 1:1.
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int c = 0; c < static_cast<int>(kPalette.size()); ++c) {
    const Rgb& rgb = kPalette[c];
    out += "#" + std::to_string(c) + ";2;" + std::to_string(rgb.r * 100 / 255) + ";" +
           std::to_string(rgb.g * 100 / 255) + ";" + std::to_string(rgb.b * 100 / 255);
  }
  std::vector<std::array<std::uint8_t, 16>> columns(static_cast<std::size_t>(width));
  for (int top = 0; top < height; top += kBand) {
    const int rows = std::min(kBand, height - top);
    // Each column's sixel for each colour of the band.
    std::array<bool, 16> used{};
    for (int x = 0; x < width; ++x) {
      columns[x].fill(0);
      for (int k = 0; k < rows; ++k) {
        const std::uint8_t colour = pixels[static_cast<std::size_t>(top + k) * width + x];
        columns[x][colour] |= static_cast<std::uint8_t>(1 << k);
        used[colour] = true;
      }
    }
    bool firstColour = true;
    for (int c = 0; c < 16; ++c) {
      if (!used[c]) continue;
      if (!firstColour) out += '$';  // back to the band's start, for the next colour
      firstColour = false;
      out += '#' + std::to_string(c);
      // Runs of one sixel; a run of nothing at the band's end is left out.
      int end = width;
      while (end > 0 && columns[end - 1][c] == 0) --end;
      for (int x = 0; x < end;) {
        const char sixel = static_cast<char>(kNoPixels + columns[x][c]);
        int run = 1;
        while (x + run < end && columns[x + run][c] == columns[x][c]) ++run;
        AppendRun(out, sixel, run);
        x += run;
      }
    }
    if (top + kBand < height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace bluefern
