// Panels, bitmap text and the clipped primitives, checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/font_data.h"
#include "platform/display/framebuffer.h"
#include "platform/display/row_set.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

constexpr int kBackground = 5;  // a colour no panel below uses, so stray pixels show
constexpr int kNone = -1;       // an expected glyph's pixels left as they are

struct Expected {
  int x1, y1, x2, y2, colour;
};

void ExpectRegion(const Framebuffer& fb, const Expected& e) {
  for (int y = e.y1; y <= e.y2; ++y) {
    for (int x = e.x1; x <= e.x2; ++x) {
      ASSERT_EQ(fb.Pixel({x, y}), Colour(e.colour)) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST(DrawPanelTest, BevelsMeetOnTheDiagonalAndNothingOutsideChanges) {
  Framebuffer fb;
  fb.Clear(Colour(kBackground));
  DrawPanel(fb, {440, 130, 520, 160}, Colour(12), Colour(8), Colour(4), Colour(4), kNoShadow);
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
        ASSERT_EQ(fb.Pixel({x, y}), Colour(kBackground)) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(DrawPanelTest, ShadowAndInnerOutline) {
  Framebuffer fb;
  fb.Clear(Colour(kBackground));
  DrawPanel(fb, {70, 190, 540, 320}, Colour(12), Colour(8), Colour(6), Colour(0), Colour(0));
  ExpectRegion(fb, {541, 196, 546, 320, 0});
  ExpectRegion(fb, {76, 321, 546, 326, 0});
  EXPECT_EQ(fb.Pixel({541, 195}), Colour(kBackground));
  EXPECT_EQ(fb.Pixel({75, 321}), Colour(kBackground));
  EXPECT_EQ(fb.Pixel({547, 200}), Colour(kBackground));
  // The inner outline from (76, 196) to (533, 313) on a face of colour 6.
  ExpectRegion(fb, {76, 196, 533, 196, 0});
  ExpectRegion(fb, {76, 313, 533, 313, 0});
  ExpectRegion(fb, {76, 196, 76, 313, 0});
  ExpectRegion(fb, {533, 196, 533, 313, 0});
  ExpectRegion(fb, {77, 197, 532, 312, 6});
  EXPECT_EQ(fb.Pixel({75, 200}), Colour(6));
}

TEST(FramebufferTest, BoxesClipAtTheScreenEdge) {
  Framebuffer fb;
  fb.FillBox({0, 0, 640, 475}, Colour(1));  // the main background: one column beyond the screen
  EXPECT_EQ(fb.Pixel({639, 475}), Colour(1));
  EXPECT_EQ(fb.Pixel({0, 476}), Colour(0));
  fb.DrawLine({600, 10}, {700, 10}, Colour(2));  // corners in any order, clipped
  fb.FillBox({-5, 479, -1, 400}, Colour(3));     // wholly off the screen: nothing drawn
  EXPECT_EQ(fb.Pixel({639, 10}), Colour(2));
  EXPECT_EQ(fb.Pixel({599, 10}), Colour(1));
  EXPECT_EQ(fb.Pixel({0, 479}), Colour(0));
}

TEST(FramebufferTest, SaveAndRestoreRectRoundTrip) {
  Framebuffer fb;
  for (int x = 0; x < 40; ++x) fb.SetPixel({100 + x, 50 + x % 7}, Colour(x % 16));
  PixelBlock saved = fb.SaveRect({100, 50, 139, 56});
  Framebuffer copy = fb;
  fb.FillBox({100, 50, 139, 56}, Colour(9));
  fb.RestoreRect({100, 50}, saved);
  for (int y = 50; y <= 56; ++y) {
    for (int x = 100; x < 140; ++x) ASSERT_EQ(fb.Pixel({x, y}), copy.Pixel({x, y}));
  }
}

TEST(TextTest, GlyphRowsFollowTheFontBitOrder) {
  Framebuffer fb;
  fb.Clear(Colour(kBackground));
  TextAt(fb, "A", {16, 32}, Colour(14), Colour(1));
  for (int r = 0; r < 16; ++r) {
    for (int b = 0; b < 8; ++b) {
      bool on = kFont8x16[int{'A'}][r] & (0x80 >> b);
      ASSERT_EQ(fb.Pixel({16 + b, 32 + r}), Colour(on ? 14 : 1)) << "row " << r << " bit " << b;
    }
  }
}

TEST(TextTest, ResultDoesNotDependOnXModEight) {
  Framebuffer at3, at8;
  at3.Clear(Colour(kBackground));
  at8.Clear(Colour(kBackground));
  TextAt(at3, "Wq\xB1", {3, 40}, Colour(15), Colour(4));
  TextAt(at8, "Wq\xB1", {8, 40}, Colour(15), Colour(4));
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(at3.Pixel({x, y}), at8.Pixel({x + 5, y})) << x << "," << y;
  }
}

TEST(TextTest, MinusOneKeepsThatPartOfTheCell) {
  Framebuffer fb;
  fb.Clear(Colour(kBackground));
  TextAt(fb, "H", {0, 0}, kNoColour, Colour(2));  // background only
  TextAt(fb, "H", {8, 0}, Colour(3), kNoColour);  // glyph only
  for (int r = 0; r < 16; ++r) {
    for (int b = 0; b < 8; ++b) {
      bool on = kFont8x16[int{'H'}][r] & (0x80 >> b);
      ASSERT_EQ(fb.Pixel({b, r}), Colour(on ? kBackground : 2));
      ASSERT_EQ(fb.Pixel({8 + b, r}), Colour(on ? 3 : kBackground));
    }
  }
  fb.TakeChangedRows();
  Framebuffer copy = fb;
  TextAt(fb, "H", {20, 20}, kNoColour, kNoColour);
  TextAt(fb, "", {20, 20}, Colour(1), Colour(2));
  EXPECT_FALSE(fb.HasChangedRows());
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(fb.Pixel({x, y}), copy.Pixel({x, y}));
  }
}

TEST(TextTest, CellThirtyIsTheBottomRow) {
  Framebuffer fb;
  TextAtCell(fb, "\xDB", {30, 1}, Colour(7), Colour(0));  // the full block
  for (int y = 464; y < 480; ++y) EXPECT_EQ(fb.Pixel({3, y}), Colour(7)) << y;
  EXPECT_EQ(fb.Pixel({3, 463}), Colour(0));
}

TEST(TextTest, StepMovesXByCountTimesDx) {
  Framebuffer fb;
  fb.Clear(Colour(kBackground));
  Point at{100, 50};
  TextStep(fb, "Esc", at, {9, 0}, Colour(0));
  EXPECT_EQ(at.x, 127);
  EXPECT_EQ(at.y, 50);
  // Transparent: pixels whose bit is clear keep their colour; glyphs stand 9 pixels apart.
  for (int r = 0; r < 8; ++r) {
    for (int b = 0; b < 8; ++b) {
      bool on = kFont8x8[int{'s'}][r] & (0x80 >> b);
      ASSERT_EQ(fb.Pixel({109 + b, 50 + r}), Colour(on ? 0 : kBackground));
    }
  }
  Point tall{10, 10};
  TextStepTall(fb, "", tall, {9, 0}, Colour(1));
  EXPECT_EQ(tall.x, 10);
  TextStepTall(fb, "I", tall, {10, 0}, Colour(1));
  EXPECT_EQ(tall.x, 20);
  for (int r = 0; r < 8; ++r) {
    for (int b = 0; b < 8; ++b) {
      bool on = kFont8x8[int{'I'}][r] & (0x80 >> b);
      ASSERT_EQ(fb.Pixel({10 + b, 10 + 2 * r}), Colour(on ? 1 : kBackground));
      ASSERT_EQ(fb.Pixel({10 + b, 11 + 2 * r}), Colour(on ? 1 : kBackground));
    }
  }
}

// A whole screen as the test expects it: every pixel background unless set here.
class ExpectedScreen {
 public:
  ExpectedScreen() { pixels_.fill(kBackground); }
  // Drops pixels off the screen, as the drawing routines must.
  void Set(int x, int y, int colour) {
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight) {
      pixels_[y * kScreenWidth + x] = colour;
    }
  }
  // Glyph rows painted the plain way: bit 7 leftmost, each row `repeat` times, -1 skips.
  void Glyph(const std::uint8_t* rows, int count, int repeat, int x, int y, int fg, int bg) {
    for (int r = 0; r < count * repeat; ++r) {
      for (int b = 0; b < 8; ++b) {
        int colour = (rows[r / repeat] & (0x80 >> b)) ? fg : bg;
        if (colour >= 0) Set(x + b, y + r, colour);
      }
    }
  }
  // Every pixel of the screen; reports the first one that differs.
  void Check(const Framebuffer& fb, const std::string& what) const {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(fb.Pixel({x, y}), Colour(pixels_[y * kScreenWidth + x]))
            << what << ": at (" << x << ", " << y << ")";
      }
    }
  }

 private:
  std::array<int, kScreenWidth * kScreenHeight> pixels_{};
};

struct LineCase {
  int x1, y1, x2, y2;
  std::vector<Point> onScreen;  // the pixels the line leaves on the screen
};

// Lines chosen so that no pixel is a tie between two rows or columns: the nearest pixel to
// the true line is the only right answer, whichever end comes first.
TEST(FramebufferTest, SlantedLinesArePixelExactAndClipped) {
  const std::vector<LineCase> cases = {
      {10,
       20,
       17,
       23,
       {{10, 20}, {11, 20}, {12, 21}, {13, 21}, {14, 22}, {15, 22}, {16, 23}, {17, 23}}},
      {100,
       100,
       103,
       107,
       {{100, 100},
        {100, 101},
        {101, 102},
        {101, 103},
        {102, 104},
        {102, 105},
        {103, 106},
        {103, 107}}},
      {50, 60, 44, 66, {{44, 66}, {45, 65}, {46, 64}, {47, 63}, {48, 62}, {49, 61}, {50, 60}}},
      // Past the right edge: nothing wraps onto the next row.
      {634, 2, 641, 5, {{634, 2}, {635, 2}, {636, 3}, {637, 3}, {638, 4}, {639, 4}}},
      {3, 297, -4, 300, {{0, 298}, {1, 298}, {2, 297}, {3, 297}}},
      {200, 476, 203, 483, {{200, 476}, {200, 477}, {201, 478}, {201, 479}}},
      {5, 3, 1, -4, {{3, 0}, {4, 1}, {4, 2}, {5, 3}}},
      {-20, -20, -10, -5, {}},
  };
  for (const LineCase& c : cases) {
    for (bool reversed : {false, true}) {
      Framebuffer fb;
      fb.Clear(Colour(kBackground));
      if (reversed) {
        fb.DrawLine({c.x2, c.y2}, {c.x1, c.y1}, Colour(9));
      } else {
        fb.DrawLine({c.x1, c.y1}, {c.x2, c.y2}, Colour(9));
      }
      ExpectedScreen expected;
      for (Point p : c.onScreen) expected.Set(p.x, p.y, 9);
      std::ostringstream what;
      what << "line (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")"
           << (reversed ? " drawn from its far end" : "");
      expected.Check(fb, what.str());
    }
  }
}

struct OffScreenText {
  const char* text;
  int x, y;
};

// The text routines leave placement to the caller, but a cell that strays off the screen
// must lose only its pixels off the screen, never write past the buffer or onto another row.
TEST(TextTest, TextRunningOffTheScreenDropsOnlyThePixelsOffIt) {
  const std::vector<OffScreenText> cases = {
      {"AB", 636, 470}, {"AB", 625, 100}, {"AB", -4, 200},  {"\xDB\xB0", 300, -9},
      {"Wq", 630, 479}, {"xy", 700, 500}, {"xy", -20, -20},
  };
  for (const OffScreenText& c : cases) {
    std::ostringstream what;
    what << "\"" << c.text << "\" at (" << c.x << ", " << c.y << ")";
    std::string_view text = c.text;
    {
      Framebuffer fb;
      fb.Clear(Colour(kBackground));
      TextAt(fb, text, {c.x, c.y}, Colour(14), Colour(1));
      ExpectedScreen expected;
      for (std::size_t i = 0; i < text.size(); ++i) {
        expected.Glyph(kFont8x16[static_cast<unsigned char>(text[i])], 16, 1,
                       c.x + 8 * static_cast<int>(i), c.y, 14, 1);
      }
      expected.Check(fb, "TextAt " + what.str());
    }
    bool ascii = std::all_of(text.begin(), text.end(),
                             [](char ch) { return static_cast<unsigned char>(ch) < 128; });
    for (int repeat : {1, 2}) {
      if (!ascii) break;  // the squeezed glyphs of codes 128 and up are pinned below
      Framebuffer fb;
      fb.Clear(Colour(kBackground));
      Point at{c.x, c.y};
      if (repeat == 1) {
        TextStep(fb, text, at, {9, 1}, Colour(3));
      } else {
        TextStepTall(fb, text, at, {9, 1}, Colour(3));
      }
      ExpectedScreen expected;
      for (std::size_t i = 0; i < text.size(); ++i) {
        int at = static_cast<int>(i);
        expected.Glyph(kFont8x8[static_cast<unsigned char>(text[i])], 8, repeat, c.x + 9 * at,
                       c.y + at, 3, kNone);
      }
      expected.Check(fb, (repeat == 1 ? "TextStep " : "TextStepTall ") + what.str());
    }
  }
}

// A glyph pictured row by row, '#' for ink, so that the font can be checked against
// something written independently of the generated tables.
std::vector<std::uint8_t> Rows(std::initializer_list<const char*> picture) {
  std::vector<std::uint8_t> rows;
  for (const char* line : picture) {
    std::uint8_t bits = 0;
    for (int b = 0; b < 8; ++b) bits |= line[b] == '#' ? 0x80 >> b : 0;
    rows.push_back(bits);
  }
  return rows;
}

struct PinnedGlyph {
  const char* what;
  const std::uint8_t* rows;
  std::vector<std::uint8_t> picture;
};

TEST(FontTest, GlyphsMatchTheirPictures) {
  const std::vector<PinnedGlyph> cases = {
      {"8x16 'A'", kFont8x16[0x41],
       Rows({"........", "........", "...#....", "..###...", ".##.##..", "##...##.", "##...##.",
             "#######.", "##...##.", "##...##.", "##...##.", "##...##.", "........", "........",
             "........", "........"})},
      {"8x16 light shade 176", kFont8x16[0xB0],
       Rows({"...#...#", ".#...#..", "...#...#", ".#...#..", "...#...#", ".#...#..", "...#...#",
             ".#...#..", "...#...#", ".#...#..", "...#...#", ".#...#..", "...#...#", ".#...#..",
             "...#...#", ".#...#.."})},
      {"8x16 double corner 201", kFont8x16[0xC9],
       Rows({"........", "........", "........", "........", "........", "..######", "..##....",
             "..##.###", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
             "..##.##.", "..##.##."})},
      {"8x16 double cross 206", kFont8x16[0xCE],
       Rows({"..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "####.###", "........",
             "####.###", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
             "..##.##.", "..##.##."})},
      {"8x8 'A'", kFont8x8[0x41],
       Rows({"..###...", ".##.##..", "##...##.", "#######.", "##...##.", "##...##.", "##...##.",
             "........"})},
  };
  for (const PinnedGlyph& c : cases) {
    for (std::size_t r = 0; r < c.picture.size(); ++r) {
      EXPECT_EQ(c.rows[r], c.picture[r]) << c.what << " row " << r;
    }
  }
}

// Codes 128 and up have no 8 x 8 glyph: each pair of rows of the 8 x 16 glyph is merged,
// so the cedilla of 'Ç' (128) still shows at the bottom.
TEST(TextTest, StepDrawsHighCodesFromTheTallGlyphSqueezed) {
  Framebuffer fb;
  fb.Clear(Colour(kBackground));
  Point at{40, 30};
  TextStep(fb, "\x80", at, {8, 0}, Colour(14));
  ExpectedScreen expected;
  std::vector<std::uint8_t> squeezed = Rows({"........", ".######.", "##....#.", "##......",
                                             "##....#.", ".######.", "...###..", "..###..."});
  expected.Glyph(squeezed.data(), 8, 1, 40, 30, 14, kNone);
  expected.Check(fb, "TextStep 128");

  Framebuffer tall;
  tall.Clear(Colour(kBackground));
  at = {40, 30};
  TextStepTall(tall, "\x80", at, {8, 0}, Colour(14));
  ExpectedScreen expectedTall;
  expectedTall.Glyph(squeezed.data(), 8, 2, 40, 30, 14, kNone);
  expectedTall.Check(tall, "TextStepTall 128");
}

struct Primitive {
  const char* name;
  std::function<void(Framebuffer&)> draw;
  int top, bottom;  // the rows the primitive covers on the screen
};

// A backend copies out only the rows the framebuffer reports changed, so a writer that fails
// to mark a row leaves stale pixels in the window that no headless test would see; one that
// marks rows it did not cover makes every frame cost more than it should.
TEST(FramebufferTest, EveryWriterMarksTheRowsItChanged) {
  Framebuffer source;
  source.FillBox({0, 0, 20, 20}, Colour(11));
  const PixelBlock block = source.SaveRect({0, 0, 9, 9});
  const Colour ink(12);
  const std::vector<Primitive> primitives = {
      {"SetPixel",
       [&](Framebuffer& fb) {
         fb.SetPixel({5, 6}, ink);
       },
       6, 6},
      {"DrawLine across",
       [&](Framebuffer& fb) {
         fb.DrawLine({10, 10}, {90, 10}, ink);
       },
       10, 10},
      {"DrawLine down",
       [&](Framebuffer& fb) {
         fb.DrawLine({10, 90}, {10, 10}, ink);
       },
       10, 90},
      {"DrawLine slanted",
       [&](Framebuffer& fb) {
         fb.DrawLine({10, 10}, {90, 40}, ink);
       },
       10, 40},
      {"DrawBox",
       [&](Framebuffer& fb) {
         fb.DrawBox({10, 10, 90, 40}, ink);
       },
       10, 40},
      {"FillBox",
       [&](Framebuffer& fb) {
         fb.FillBox({90, 40, 10, 10}, ink);
       },
       10, 40},
      {"FillBox off the bottom",
       [&](Framebuffer& fb) {
         fb.FillBox({0, 470, 9, 500}, ink);
       },
       470, 479},
      {"Clear", [&](Framebuffer& fb) { fb.Clear(ink); }, 0, 479},
      {"RestoreRect",
       [&](Framebuffer& fb) {
         fb.RestoreRect({30, 30}, block);
       },
       30, 39},
      {"RestoreRect off the bottom",
       [&](Framebuffer& fb) {
         fb.RestoreRect({630, 475}, block);
       },
       475, 479},
      {"TextAt",
       [&](Framebuffer& fb) {
         TextAt(fb, "A", {10, 10}, ink, kNoColour);
       },
       10, 25},
      {"TextAt background",
       [&](Framebuffer& fb) {
         TextAt(fb, "A", {10, 10}, kNoColour, ink);
       },
       10, 25},
      {"TextAt off the corner",
       [&](Framebuffer& fb) {
         TextAt(fb, "AB", {636, 470}, ink, ink);
       },
       470, 479},
      {"TextAtCell",
       [&](Framebuffer& fb) {
         TextAtCell(fb, "A", {2, 3}, ink, Colour(0));
       },
       16, 31},
      {"TextStep",
       [&](Framebuffer& fb) {
         Point at{10, 10};
         TextStep(fb, "A", at, {8, 0}, ink);
       },
       10, 17},
      {"TextStepTall",
       [&](Framebuffer& fb) {
         Point at{10, 10};
         TextStepTall(fb, "A", at, {8, 0}, ink);
       },
       10, 25},
      {"DrawPanel",
       [&](Framebuffer& fb) {
         DrawPanel(fb, {10, 10, 90, 40}, ink, Colour(8), Colour(4), Colour(0), Colour(0));
       },
       10, 46},
  };
  for (const Primitive& p : primitives) {
    Framebuffer fb;
    fb.Clear(Colour(kBackground));
    fb.TakeChangedRows();
    const Framebuffer before = fb;
    p.draw(fb);
    EXPECT_TRUE(fb.HasChangedRows()) << p.name;
    const RowSet marked = fb.TakeChangedRows();
    for (int y = 0; y < kScreenHeight; ++y) {
      const std::uint8_t* now = fb.Data() + y * kScreenWidth;
      const bool changed = !std::equal(now, now + kScreenWidth, before.Data() + y * kScreenWidth);
      if (changed) {
        EXPECT_TRUE(marked.Contains(y)) << p.name << " changed row " << y << " unmarked";
      }
      if (y < p.top || y > p.bottom) {
        EXPECT_FALSE(marked.Contains(y)) << p.name << " marked row " << y << ", which it missed";
      }
    }
    EXPECT_TRUE(marked.Contains(p.top) && marked.Contains(p.bottom)) << p.name;
    EXPECT_FALSE(fb.HasChangedRows()) << p.name << ": taking the rows clears them";
  }
}

TEST(RowSetTest, RunsAreTheRowsAddedClippedAndJoined) {
  const struct {
    std::vector<std::pair<int, int>> added;
    std::vector<RowSet::Run> runs;
  } cases[] = {
      {{}, {}},
      {{{5, 5}}, {{5, 5}}},
      {{{0, 479}}, {{0, 479}}},
      {{{-10, 3}, {470, 900}}, {{0, 3}, {470, 479}}},  // clipped to the screen
      {{{600, 700}, {-5, -1}}, {}},                    // wholly off it
      {{{60, 63}, {64, 70}}, {{60, 70}}},              // across a word of the set: one run
      {{{10, 20}, {15, 30}, {40, 40}, {31, 39}}, {{10, 40}}},
      {{{100, 110}, {112, 120}}, {{100, 110}, {112, 120}}},
      {{{127, 128}, {191, 192}, {255, 256}}, {{127, 128}, {191, 192}, {255, 256}}},
  };
  for (const auto& c : cases) {
    RowSet rows;
    std::ostringstream what;
    for (auto [first, last] : c.added) {
      rows.Add(first, last);
      what << " " << first << ".." << last;
    }
    EXPECT_EQ(rows.Runs(), c.runs) << "added" << what.str();
    EXPECT_EQ(rows.IsEmpty(), c.runs.empty()) << "added" << what.str();
    for (const RowSet::Run& run : c.runs) {
      EXPECT_FALSE(rows.Contains(run.first - 1)) << "added" << what.str();
      EXPECT_FALSE(rows.Contains(run.last + 1)) << "added" << what.str();
    }
  }
}

}  // namespace
}  // namespace bluefern
