// Screenshots read back by libpng, a reader that shares no code with our encoder, so a
// wrong chunk, filter byte or palette shows as a decoding error or a wrong pixel.
#include "platform/display/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/framebuffer.h"
#include "platform/display/palette.h"
#include "test_support.h"

namespace bluefern {
namespace {

// Every colour on every row, in a pattern that changes from row to row and column to
// column, so that a filter that adds the previous pixel or row shows.
Framebuffer Pattern() {
  Framebuffer fb;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x)
      fb.SetPixel({x, y}, Colour((x * 5 + y * 3 + (x / 16) * (y / 8)) % 16));
  }
  return fb;
}

struct Decoded {
  png_uint_32 width = 0, height = 0;
  std::vector<std::uint8_t> indices;    // one byte per pixel
  std::vector<std::uint8_t> colourMap;  // RGB per entry
  std::vector<std::uint8_t> rgb;        // three bytes per pixel
};

// Reads the file twice: as palette indices with its colour map, and as plain RGB.
Decoded Decode(const std::string& path) {
  Decoded out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return out;
  }
  EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u) << "not an indexed PNG";
  EXPECT_EQ(image.colormap_entries, 16u);
  out.width = image.width;
  out.height = image.height;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  out.indices.resize(PNG_IMAGE_SIZE(image));
  out.colourMap.resize(PNG_IMAGE_COLORMAP_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.indices.data(), 0, out.colourMap.data())) {
    ADD_FAILURE() << path << ": " << image.message;
    return out;
  }
  out.colourMap.resize(3 * image.colormap_entries);

  png_image again{};
  again.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&again, path.c_str())) return out;
  again.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(again));
  if (!png_image_finish_read(&again, nullptr, out.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << again.message;
  }
  return out;
}

TEST(ScreenshotTest, PngDecodesToTheFramebufferPixels) {
  testing::ScratchDirectory dir;
  const Framebuffer fb = Pattern();
  WriteScreenshot(fb, "shot.png");
  Decoded png = Decode("shot.png");
  ASSERT_EQ(png.width, static_cast<png_uint_32>(kScreenWidth));
  ASSERT_EQ(png.height, static_cast<png_uint_32>(kScreenHeight));
  ASSERT_EQ(png.colourMap.size(), 3 * kPalette.size());
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    EXPECT_EQ(png.colourMap[3 * i], kPalette[i].r) << "entry " << i;
    EXPECT_EQ(png.colourMap[3 * i + 1], kPalette[i].g) << "entry " << i;
    EXPECT_EQ(png.colourMap[3 * i + 2], kPalette[i].b) << "entry " << i;
  }
  ASSERT_EQ(png.indices.size(), static_cast<std::size_t>(kScreenWidth * kScreenHeight));
  ASSERT_EQ(png.rgb.size(), 3u * kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      std::size_t at = static_cast<std::size_t>(y) * kScreenWidth + x;
      const std::uint8_t index = fb.Pixel({x, y}).Index();
      const Rgb& want = kPalette[index];
      ASSERT_EQ(png.indices[at], index) << "index at (" << x << ", " << y << ")";
      ASSERT_TRUE(png.rgb[3 * at] == want.r && png.rgb[3 * at + 1] == want.g &&
                  png.rgb[3 * at + 2] == want.b)
          << "colour at (" << x << ", " << y << ")";
    }
  }
}

}  // namespace
}  // namespace bluefern
