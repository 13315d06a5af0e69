// Panels, bitmap text and the clipped primitives, checked pixel by pixel.
#include <gtest/gtest.h>

#include "platform/font_data.h"
#include "platform/framebuffer.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

constexpr int kBackground = 5;  // a colour no panel below uses, so stray pixels show

struct Expected {
  int x1, y1, x2, y2, colour;
};

void ExpectRegion(const Framebuffer& fb, const Expected& e) {
  for (int y = e.y1; y <= e.y2; ++y) {
    for (int x = e.x1; x <= e.x2; ++x) {
      ASSERT_EQ(fb.Pixel(x, y), e.colour) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST(DrawPanelTest, BevelsMeetOnTheDiagonalAndNothingOutsideChanges) {
  Framebuffer fb;
  fb.Clear(kBackground);
  DrawPanel(fb, 440, 130, 520, 160, 12, 8, 4, 4, kNoShadow);
  for (int k = 0; k < 3; ++k) {
    // Top row k: light up to the diagonal, dark from (520 - k, 130 + k) rightwards.
    ExpectRegion(fb, {440 + k, 130 + k, 519 - k, 130 + k, 12});
    ExpectRegion(fb, {520 - k, 130 + k, 520, 130 + k, 8});
    // Left column k: light down to the diagonal, dark from (440 + k, 160 - k) downwards.
    ExpectRegion(fb, {440 + k, 131 + k, 440 + k, 159 - k, 12});
    ExpectRegion(fb, {440 + k, 160 - k, 440 + k, 160, 8});
  }
  ExpectRegion(fb, {517, 133, 520, 160, 8});
  ExpectRegion(fb, {443, 157, 520, 160, 8});
  ExpectRegion(fb, {443, 133, 516, 156, 4});
  for (int y = 120; y < 170; ++y) {
    for (int x = 430; x < 530; ++x) {
      bool inside = x >= 440 && x <= 520 && y >= 130 && y <= 160;
      if (!inside) {
        ASSERT_EQ(fb.Pixel(x, y), kBackground) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(DrawPanelTest, ShadowAndInnerOutline) {
  Framebuffer fb;
  fb.Clear(kBackground);
  DrawPanel(fb, 70, 190, 540, 320, 12, 8, 6, 0, 0);
  ExpectRegion(fb, {541, 196, 546, 320, 0});
  ExpectRegion(fb, {76, 321, 546, 326, 0});
  EXPECT_EQ(fb.Pixel(541, 195), kBackground);
  EXPECT_EQ(fb.Pixel(75, 321), kBackground);
  EXPECT_EQ(fb.Pixel(547, 200), kBackground);
  // The inner outline from (76, 196) to (533, 313) on a face of colour 6.
  ExpectRegion(fb, {76, 196, 533, 196, 0});
  ExpectRegion(fb, {76, 313, 533, 313, 0});
  ExpectRegion(fb, {76, 196, 76, 313, 0});
  ExpectRegion(fb, {533, 196, 533, 313, 0});
  ExpectRegion(fb, {77, 197, 532, 312, 6});
  EXPECT_EQ(fb.Pixel(75, 200), 6);
}

TEST(FramebufferTest, BoxesClipAtTheScreenEdge) {
  Framebuffer fb;
  fb.FillBox(0, 0, 640, 475, 1);  // the main background: one column beyond the screen
  EXPECT_EQ(fb.Pixel(639, 475), 1);
  EXPECT_EQ(fb.Pixel(0, 476), 0);
  fb.DrawLine(600, 10, 700, 10, 2);  // corners in any order, clipped
  fb.FillBox(-5, 479, -1, 400, 3);   // wholly off the screen: nothing drawn
  EXPECT_EQ(fb.Pixel(639, 10), 2);
  EXPECT_EQ(fb.Pixel(599, 10), 1);
  EXPECT_EQ(fb.Pixel(0, 479), 0);
}

TEST(FramebufferTest, SaveAndRestoreRectRoundTrip) {
  Framebuffer fb;
  for (int x = 0; x < 40; ++x) fb.SetPixel(100 + x, 50 + x % 7, x % 16);
  PixelBlock saved = fb.SaveRect(100, 50, 139, 56);
  Framebuffer copy = fb;
  fb.FillBox(100, 50, 139, 56, 9);
  fb.RestoreRect(100, 50, saved);
  for (int y = 50; y <= 56; ++y) {
    for (int x = 100; x < 140; ++x) ASSERT_EQ(fb.Pixel(x, y), copy.Pixel(x, y));
  }
}

TEST(TextTest, GlyphRowsFollowTheFontBitOrder) {
  Framebuffer fb;
  fb.Clear(kBackground);
  TextAt(fb, "A", 16, 32, 14, 1);
  for (int r = 0; r < 16; ++r) {
    for (int b = 0; b < 8; ++b) {
      bool on = kFont8x16['A'][r] & (0x80 >> b);
      ASSERT_EQ(fb.Pixel(16 + b, 32 + r), on ? 14 : 1) << "row " << r << " bit " << b;
    }
  }
}

TEST(TextTest, ResultDoesNotDependOnXModEight) {
  Framebuffer at3, at8;
  at3.Clear(kBackground);
  at8.Clear(kBackground);
  TextAt(at3, "Wq\xB1", 3, 40, 15, 4);
  TextAt(at8, "Wq\xB1", 8, 40, 15, 4);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 60; ++x) ASSERT_EQ(at3.Pixel(x, y), at8.Pixel(x + 5, y)) << x << "," << y;
  }
}

TEST(TextTest, MinusOneKeepsThatPartOfTheCell) {
  Framebuffer fb;
  fb.Clear(kBackground);
  TextAt(fb, "H", 0, 0, kNoColour, 2);  // background only
  TextAt(fb, "H", 8, 0, 3, kNoColour);  // glyph only
  for (int r = 0; r < 16; ++r) {
    for (int b = 0; b < 8; ++b) {
      bool on = kFont8x16['H'][r] & (0x80 >> b);
      ASSERT_EQ(fb.Pixel(b, r), on ? kBackground : 2);
      ASSERT_EQ(fb.Pixel(8 + b, r), on ? 3 : kBackground);
    }
  }
  std::uint64_t before = fb.Generation();
  Framebuffer copy = fb;
  TextAt(fb, "H", 20, 20, kNoColour, kNoColour);
  TextAt(fb, "", 20, 20, 1, 2);
  EXPECT_EQ(fb.Generation(), before);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(fb.Pixel(x, y), copy.Pixel(x, y));
  }
}

TEST(TextTest, CellThirtyIsTheBottomRow) {
  Framebuffer fb;
  TextAtCell(fb, "\xDB", 30, 1, 7, 0);  // the full block
  for (int y = 464; y < 480; ++y) EXPECT_EQ(fb.Pixel(3, y), 7) << y;
  EXPECT_EQ(fb.Pixel(3, 463), 0);
}

TEST(TextTest, StepMovesXByCountTimesDx) {
  Framebuffer fb;
  fb.Clear(kBackground);
  int x = 100, y = 50;
  TextStep(fb, "Esc", x, y, 9, 0, 0);
  EXPECT_EQ(x, 127);
  EXPECT_EQ(y, 50);
  // Transparent: pixels whose bit is clear keep their colour; glyphs stand 9 pixels apart.
  for (int r = 0; r < 8; ++r) {
    for (int b = 0; b < 8; ++b) {
      bool on = kFont8x8['s'][r] & (0x80 >> b);
      ASSERT_EQ(fb.Pixel(109 + b, 50 + r), on ? 0 : kBackground);
    }
  }
  int tx = 10, ty = 10;
  TextStepTall(fb, "", tx, ty, 9, 0, 1);
  EXPECT_EQ(tx, 10);
  TextStepTall(fb, "I", tx, ty, 10, 0, 1);
  EXPECT_EQ(tx, 20);
  for (int r = 0; r < 8; ++r) {
    for (int b = 0; b < 8; ++b) {
      bool on = kFont8x8['I'][r] & (0x80 >> b);
      ASSERT_EQ(fb.Pixel(10 + b, 10 + 2 * r), on ? 1 : kBackground);
      ASSERT_EQ(fb.Pixel(10 + b, 11 + 2 * r), on ? 1 : kBackground);
    }
  }
}

}  // namespace
}  // namespace bluefern
