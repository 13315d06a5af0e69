/*
 * Turns the framebuffer into the bytes of a file in memory, then writes them in one go. The name's
 * ending picks the encoder: PNG stores palette indexes with the palette beside them, PPM looks up
 * each pixel's colour, and any other ending gets the terminal's cells as text. A failed encoding
 * throws before the file is opened, so a file already at that path keeps its contents.
 */
#include "platform/display/screenshot.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/failure.h"
#include "platform/display/palette.h"
#include "platform/display/terminal_cells.h"
#include "platform/display/terminal_text.h"

namespace bluefern {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  // Strictly longer, so a bare ".png" with no name before it does not count.
  return text.size() > tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers the four type bytes and the data but not the length before them, hence
  // typeAt is taken after the length is written.
  uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

// An 8-bit indexed PNG with the 16-colour palette.
std::vector<std::uint8_t> EncodePng(const Framebuffer& screen) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, kScreenWidth);
  PutBigEndian(header, kScreenHeight);
  header.insert(header.end(), {8, 3, 0, 0, 0});  // depth 8, indexed colour
  PutChunk(out, "IHDR", header);
  std::vector<std::uint8_t> palette;
  for (const Rgb& c : kPalette) palette.insert(palette.end(), {c.r, c.g, c.b});
  PutChunk(out, "PLTE", palette);
  std::vector<std::uint8_t> raw;
  raw.reserve((kScreenWidth + 1) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    // PNG wants a filter byte ahead of each row, so a row takes 641 bytes and raw 307680.
    raw.push_back(0);  // no filter
    const std::uint8_t* row = screen.Data() + y * kScreenWidth;
    raw.insert(raw.end(), row, row + kScreenWidth);
  }
  // Goes in as the room available and comes back from compress2 as the bytes used, which the
  // resize below trims to.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
      Z_OK) {
    throw PlatformFailure("cannot compress screenshot");
  }
  packed.resize(packedSize);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

std::vector<std::uint8_t> EncodePpm(const Framebuffer& screen) {
  // The size is spelled out here, so it must change along with kScreenWidth and kScreenHeight.
  std::string header = "P6\n640 480\n255\n";
  std::vector<std::uint8_t> out(header.size() + kScreenWidth * kScreenHeight * 3);
  std::copy(header.begin(), header.end(), out.begin());
  std::uint8_t* rgb = out.data() + header.size();
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i, rgb += 3) {
    const Rgb& c = kPalette[screen.Data()[i] & 0x0F];
    rgb[0] = c.r;
    rgb[1] = c.g;
    rgb[2] = c.b;
  }
  return out;
}

}  // namespace

bool IsScreenshotName(const std::string& path) {
  return EndsWith(path, ".png") || EndsWith(path, ".ppm") || EndsWith(path, ".ans");
}

void WriteScreenshot(const Framebuffer& screen, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (EndsWith(path, ".png")) {
    bytes = EncodePng(screen);
  } else if (EndsWith(path, ".ppm")) {
    bytes = EncodePpm(screen);
  } else {
    std::string text = CellsAsAnsi(ConvertCells(screen));
    bytes.assign(text.begin(), text.end());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the test after it also catches a write that fails
  // only then, such as on a full disk.
  out.close();
  if (!out) throw PlatformFailure("cannot write screenshot " + path);
}

}  // namespace bluefern
