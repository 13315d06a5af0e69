// The pick-list menu: moving the bar by key and by the arrow buttons (held ones repeating on
// the virtual clock), scrolling, choosing and cancelling, and the screen under it put back.
#include "toolkit/pick_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display/device.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/script/script.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::ScratchDirectory;
using testing::Shot;

const std::vector<std::string> kFieldItems = {
    "First Name  ", "Last Name   ", "Address #1  ", "Address #2  ", "City        ",
    "State       ", "Zip Code    ", "Phone       ", "Country     ", "Comment     "};

// Fifteen narrow items, "Item 01" to "Item 15".
std::vector<std::string> FifteenItems() {
  std::vector<std::string> items;
  for (int i = 1; i <= 15; ++i)
    items.push_back(std::string("Item ") + (i < 10 ? "0" : "") + std::to_string(i));
  return items;
}

class CountingClock : public ClockDisplay {
 public:
  void ClockRefresh(std::string& text) override { text = "clock"; }
};

struct Outcome {
  int choice = -99;
  std::string picked = "unchanged";
  int status = -99;
};

class PickListTest : public ::testing::Test {
 protected:
  PickListTest() {
    platform_ = std::make_unique<Platform>(MakeHeadlessDevice(true),
                                           MakeVirtualClock(*ParseCivil("2024-03-05 21:41:07")));
    platform_->SetGraphicsMode();
  }

  // Runs the menu with the script as input; a menu still waiting when the script ends fails.
  Outcome Run(const std::string& script, const std::vector<std::string>& items, int topRow,
              int leftCol, int bottomRow, int status = 0) {
    platform_->AttachScript(std::make_unique<Script>(ParseScript(script, "test")));
    Outcome out;
    out.choice = static_cast<int>(items.size());
    out.status = status;
    try {
      PickList(*platform_, clock_, items, "Select Field", out.choice, out.picked, out.status,
               topRow, leftCol, bottomRow);
    } catch (const QuitRequested&) {
      ADD_FAILURE() << "PickList still waiting when the script ended:\n" << script;
    }
    return out;
  }
  Outcome RunFields(const std::string& script, int status = 0) {
    return Run(script, kFieldItems, 10, 30, 20, status);
  }

  // Paints every pixel with a pattern, so that a restore that misses a pixel shows.
  void PaintPattern() {
    Framebuffer& fb = platform_->Screen();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) fb.SetPixel({x, y}, Colour((x * 7 + y * 3) % 16));
  }
  std::vector<std::uint8_t> Pixels() const {
    const std::uint8_t* p = platform_->Screen().Data();
    return {p, p + kScreenWidth * kScreenHeight};
  }

  std::unique_ptr<Platform> platform_;
  CountingClock clock_;
};

std::string Repeat(const std::string& line, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += line;
  return s;
}

// The sort's call: X0 = 240, Y0 = 320; the button zones lie in 330 < y < 355.
constexpr int kButtonY = 340;
constexpr int kUpX = 243, kDownX = 260, kEnterX = 280, kEscX = 310;

std::string ClickAt(int x) {
  return "click " + std::to_string(x) + " " + std::to_string(kButtonY) + "\n";
}

TEST_F(PickListTest, KeysAndButtonsChooseOrCancel) {
  struct Case {
    std::string script;
    int choice;
    std::string picked;
    int status;
  } cases[] = {
      {"key Enter\n", 1, "First Name  ", 1},
      {Repeat("key Down\n", 5) + "key Enter\n", 6, "State       ", 1},
      {"key Esc\n", 0, "unchanged", 0},
      {"key Down\nkey Esc\n", 0, "unchanged", 0},
      // The bar stops on the last item and on the first.
      {Repeat("key Down\n", 14) + "key Enter\n", 10, "Comment     ", 1},
      {"key Up\nkey Up\nkey Down\nkey Enter\n", 2, "Last Name   ", 1},
      {"key Down\nkey Down\nkey Up\nkey Enter\n", 2, "Last Name   ", 1},
      // Other keys do nothing; letters in either case are not choices.
      {"key x\nkey Tab\nkey PgDn\nkey Down\nkey Enter\n", 2, "Last Name   ", 1},
      // Clicks on the four buttons; a right click and a click on a border pixel do nothing.
      {ClickAt(kDownX) + ClickAt(kDownX) + ClickAt(kUpX) + ClickAt(kEnterX), 2, "Last Name   ", 1},
      {ClickAt(kDownX) + ClickAt(kEscX), 0, "unchanged", 0},
      {"click 260 340 2\nclick 253 340\nclick 260 330\nkey Enter\n", 1, "First Name  ", 1},
  };
  for (const Case& c : cases) {
    Outcome out = RunFields(c.script);
    EXPECT_EQ(out.choice, c.choice) << c.script;
    EXPECT_EQ(out.picked, c.picked) << c.script;
    EXPECT_EQ(out.status, c.status) << c.script;
  }
}

TEST_F(PickListTest, PickedTextLosesLeadingBlanksOnly) {
  Outcome out = Run("key Down\nkey Enter\n", {"  Alpha  ", "  Beta   "}, 5, 10, 20);
  EXPECT_EQ(out.choice, 2);
  EXPECT_EQ(out.picked, "Beta   ");
}

TEST_F(PickListTest, TheSortsCallLiesWhereItsArgumentsPutIt) {
  PickListLayout l = LayOutPickList(10, 12, 10, 30, 20);
  EXPECT_EQ(l.x0, 240);
  EXPECT_EQ(l.y0, 320);
  EXPECT_EQ(l.visible, 10);
  auto same = [](Rect r, Rect want) {
    return r.left == want.left && r.top == want.top && r.right == want.right &&
           r.bottom == want.bottom;
  };
  EXPECT_TRUE(same(l.frame, {225, 110, 351, 318}));
  EXPECT_TRUE(same(l.bar, {225, 320, 338, 365}));
  EXPECT_TRUE(same(l.saved, {225, 110, 361, 375}));
  // Items of 4 characters: the saved rectangle still covers the bar and its shadow.
  PickListLayout narrow = LayOutPickList(3, 4, 10, 30, 20);
  EXPECT_GE(narrow.saved.right, narrow.bar.right + 6);
  EXPECT_GE(narrow.saved.bottom, narrow.bar.bottom + 6);
}

TEST_F(PickListTest, EscRestoresEveryPixelUnderTheMenu) {
  struct Case {
    std::vector<std::string> items;
    int topRow, leftCol, bottomRow;
  } cases[] = {
      {kFieldItems, 10, 30, 20},
      {FifteenItems(), 8, 20, 18},  // narrow items: the saved rectangle is widened
      {{"A"}, 12, 40, 25},
  };
  for (const Case& c : cases) {
    for (const char* script : {"key Esc\n", "key Down\nkey Enter\n"}) {
      PaintPattern();
      std::vector<std::uint8_t> before = Pixels();
      Outcome out = Run(script, c.items, c.topRow, c.leftCol, c.bottomRow, 0);
      EXPECT_TRUE(Pixels() == before) << "leftCol " << c.leftCol << ", " << script;
      EXPECT_NE(out.status, -99);
    }
  }
}

TEST_F(PickListTest, StatusMinusOneLeavesTheMenuShowingThePressedButton) {
  PaintPattern();
  Outcome out = RunFields("key Esc\n", -1);
  EXPECT_EQ(out.status, 0);
  const Framebuffer& fb = platform_->Screen();
  // Esc pressed: dark bevel at its top left, the sign in light red; Enter raised (light green).
  EXPECT_EQ(fb.Pixel({298, 331}), kDarkGrey);
  EXPECT_EQ(fb.Pixel({272, 331}), kLightGreen);
  bool lightRedSign = false;
  for (int y = 338; y < 346; ++y)
    for (int x = 302; x < 323; ++x) lightRedSign = lightRedSign || fb.Pixel({x, y}) == kLightRed;
  EXPECT_TRUE(lightRedSign);
}

TEST_F(PickListTest, ScrollsFifteenItemsThroughTenRows) {
  ScratchDirectory dir;
  // Rows 8 to 17, items from column 21.
  Outcome out = Run(Repeat("key Down\n", 12) + "shot down.ppm\n" + Repeat("key Up\n", 10) +
                        "shot up.ppm\nkey Enter\n",
                    FifteenItems(), 8, 20, 18);
  EXPECT_EQ(out.choice, 3);
  EXPECT_EQ(out.picked, "Item 03");
  Shot down("down.ppm");
  EXPECT_EQ(down.TextAtCell(8, 21, 7, kLightGrey), "Item 04");
  EXPECT_EQ(down.TextAtCell(17, 21, 7, kLightGrey), "Item 13");
  EXPECT_EQ(down.Pixel(8 * 20 + 1, 16 * 16 + 1), kRed);  // the bar on the window's last row
  EXPECT_EQ(down.Pixel(8 * 20 + 1, 16 * 7 + 1), kBlack);
  Shot up("up.ppm");
  EXPECT_EQ(up.TextAtCell(8, 21, 7, kLightGrey), "Item 03");
  EXPECT_EQ(up.TextAtCell(17, 21, 7, kLightGrey), "Item 12");
  EXPECT_EQ(up.Pixel(8 * 20 + 1, 16 * 7 + 1), kRed);  // the bar on the first row
  EXPECT_EQ(up.Pixel(8 * 20 + 1, 16 * 16 + 1), kBlack);
}

TEST_F(PickListTest, AMoveRefusedAtEitherEndChangesNoPixel) {
  ScratchDirectory dir;
  struct Case {
    std::string before, refused;
    int choice;
  } cases[] = {
      {Repeat("key Down\n", 14), "key Down\n", 15},
      {"", "key Up\n", 1},
      {Repeat("key Down\n", 14), "click 180 300\n", 15},  // the down-arrow button
      {"", "click 163 300\n", 1},                         // the up-arrow button
  };
  const std::vector<std::string> fifteen = FifteenItems();
  const std::vector<std::string> ten(fifteen.begin(), fifteen.begin() + 10);
  for (const Case& c : cases) {
    for (const std::vector<std::string>* items : {&ten, &fifteen}) {
      std::string script = c.before + "shot a.ppm\n" + c.refused + "shot b.ppm\nkey Enter\n";
      Outcome out = Run(script, *items, 8, 20, 18);
      int last = static_cast<int>(items->size());
      EXPECT_EQ(out.choice, std::min(c.choice, last)) << script;
      EXPECT_TRUE(testing::ReadBytes("a.ppm") == testing::ReadBytes("b.ppm")) << script;
    }
  }
}

TEST_F(PickListTest, AHeldArrowMovesAfterThreeTicksThenThreeMoreThenEveryPoll) {
  // Fifteen items in rows 8 to 17: the down arrow's zone holds (180, 300).
  struct Case {
    std::string held;  // script lines while the button is down
    int choice;
    std::int64_t ticks;
  } cases[] = {
      {"", 2, 3},          // released at the next wait point: one move, after 3 ticks
      {"wait 1\n", 3, 6},  // one more wait point: a second move, 3 ticks later
      // Half a second more: after the two waited moves the bar moves on every poll and stops
      // on the last item; 3 ticks per move would have come only a few items down.
      {"wait 500\n", 15, 12},
  };
  for (const Case& c : cases) {
    std::int64_t start = platform_->Ticks();
    Outcome out =
        Run("press 180 300\n" + c.held + "release\nkey Enter\n", FifteenItems(), 8, 20, 18);
    EXPECT_EQ(out.choice, c.choice) << c.held;
    EXPECT_EQ(platform_->Ticks() - start, c.ticks) << c.held;
  }
}

TEST_F(PickListTest, ClicksInARowOnAnArrowAreSeparatePresses) {
  // Each click is a press and a release, so each move waits its own 3 ticks; taken for one
  // press held down, the third click would move at once after 6.
  std::int64_t start = platform_->Ticks();
  Outcome out =
      Run("click 180 300\nclick 180 300\nclick 180 300\nkey Enter\n", FifteenItems(), 8, 20, 18);
  EXPECT_EQ(out.choice, 4);
  EXPECT_EQ(platform_->Ticks() - start, 9);
}

}  // namespace
}  // namespace bluefern
