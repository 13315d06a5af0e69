// The pointer's visibility level: the guards that move it put back what they found, every
// wait for input checks that it is back at the top, and every screen of the program, driven
// by clicks and by keys, waits with the pointer shown.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/display/pointer_guard.h"
#include "platform/script/script.h"
#include "pty_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::PseudoTerminal;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::Shot;

// Reset, as the main sequence leaves it: the pointer hidden at level -1.
std::unique_ptr<Platform> HeadlessPlatform(bool pointer) {
  auto platform = std::make_unique<Platform>(MakeHeadlessDevice(pointer),
                                             MakeVirtualClock(*ParseCivil("2024-03-05 10:00:00")));
  platform->MouseReset();
  return platform;
}

TEST(PointerGuardTest, EachGuardPutsBackTheLevelItFound) {
  for (bool pointer : {true, false}) {
    SCOPED_TRACE(pointer ? "with a pointer" : "without one");
    auto owned = HeadlessPlatform(pointer);
    Platform& platform = *owned;
    ASSERT_EQ(platform.PointerLevel(), -1);
    {
      PointerShown shown(platform);
      EXPECT_EQ(platform.PointerLevel(), 0);
      {
        PointerHidden hidden(platform);
        PointerHidden deeper(platform);
        EXPECT_EQ(platform.PointerLevel(), -2);
      }
      EXPECT_EQ(platform.PointerLevel(), 0);
      {
        // A show at the top changes nothing, so its end must not hide the pointer.
        PointerShown again(platform);
        EXPECT_EQ(platform.PointerLevel(), 0);
      }
      EXPECT_EQ(platform.PointerLevel(), 0);
      shown.End();
      EXPECT_EQ(platform.PointerLevel(), -1);
      platform.MouseShow();  // after End the scope's end leaves the level alone
    }
    EXPECT_EQ(platform.PointerLevel(), 0);
    platform.MouseHide();

    // A failure that leaves a drawing half done leaves the level as it was all the same.
    try {
      PointerShown shown(platform);
      PointerHidden hidden(platform);
      throw PlatformFailure("disk full");
    } catch (const PlatformFailure&) {
    }
    EXPECT_EQ(platform.PointerLevel(), -1);
  }
}

TEST(PointerGuardTest, AScriptedWaitForInputStopsWhenThePointerIsNotShown) {
  for (bool pointer : {true, false}) {
    SCOPED_TRACE(pointer ? "with a pointer" : "without one");
    auto owned = HeadlessPlatform(pointer);
    Platform& platform = *owned;
    platform.AttachScript(
        std::make_unique<Script>(ParseScript("key a\nkey b\nkey c\nkey d\n", "s")));
    {
      PointerShown shown(platform);
      platform.Idle();  // at the top: takes line 1
    }
    EXPECT_EQ(platform.PollKey(), "a");
    platform.IdleWhileHeld();  // waiting out a held button may have the pointer hidden
    try {
      platform.Idle();
      ADD_FAILURE() << "a wait for input at level -1 went on";
    } catch (const PointerLevelError& error) {
      EXPECT_NE(std::string(error.what()).find("level is -1 at a wait for input"),
                std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what()).find("after script line 2"), std::string::npos)
          << error.what();
    }
    PointerShown shown(platform);
    PointerHidden drawing(platform);
    PointerHidden deeper(platform);
    EXPECT_THROW(platform.Idle(), PointerLevelError);
  }
}

TEST(PointerGuardTest, AWaitThatAPersonDrivesSaysSoOnceAndGoesOn) {
  auto owned = HeadlessPlatform(true);
  Platform& platform = *owned;
  ::testing::internal::CaptureStderr();
  platform.Idle();
  platform.Idle();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "bluefern: programming error: the pointer's level is -1 at a wait for input, not 0: a "
            "hide or a show was not undone\n");
}

// Each screen of the program in turn, driven the way a user would, with a shot of each; the
// run ends with status 2 at the first wait for input that finds the pointer hidden.
struct Step {
  std::string input;  // script lines
  std::string shot;   // taken after them; "" for none
};

struct ScreenCheck {
  std::string shot;
  std::string what;
  std::function<bool(const Shot&)> shows;
};

// The main screen's buttons, by the centre of their faces.
constexpr const char* kMore = "click 550 288\n";
constexpr const char* kChange = "click 550 204\n";
constexpr const char* kInsert = "click 550 183\n";
constexpr const char* kErase = "click 550 225\n";
constexpr const char* kSort = "click 550 246\n";
constexpr const char* kQuery = "click 550 267\n";
constexpr const char* kDial = "click 550 312\n";
constexpr const char* kParms = "click 550 339\n";
constexpr const char* kFormEsc = "click 550 88\n";

std::string Script(const std::vector<Step>& steps) {
  std::string script;
  for (const Step& step : steps) {
    script += step.input;
    if (!step.shot.empty()) script += "shot " + step.shot + ".ppm\n";
  }
  return script;
}

const std::vector<Step> kByClicks = {
    {"click 536 112\n" + std::string(kMore), "more"},
    {kFormEsc + std::string(kChange) + "click 570 112\nclick 536 112\n", "change"},
    {"click 550 136\n" + std::string(kInsert) + "type New\nkey Tab\nclick 536 112\n" + kErase,
     "erase"},
    {"click 495 285\n" + std::string(kSort) + "click 260 340\n", "sort"},
    {"click 280 340\n" + std::string(kQuery), "query"},
    {"click 165 282\n", "search"},
    {"key Tab\n", "browser"},
    {"click 552 113\nclick 552 165\nclick 552 190\n", "edit"},
    {kFormEsc + std::string(kQuery) + "click 255 282\nkey Tab\n" + kQuery + "click 345 282\n",
     "labels"},
    {"click 400 255\nclick 400 285\nkey Tab\n" + std::string(kQuery) +
         "click 165 282\nkey Tab\nclick 552 139\n",
     "browser-dial"},
    {"key x\nclick 536 112\n" + std::string(kDial), "dial"},
    {"key x\n" + std::string(kParms) + "click 500 175\n", "parms"},
    {"click 480 145\n", "end"},
    {"click 550 88\n", ""},
};

const std::vector<Step> kByKeys = {
    {"key Up\nkey M\n", "more"},
    {"key Esc\nkey C\nkey Down\nkey Up\n", "change"},
    {"key Tab\nkey I\ntype New\nkey Tab\nkey Up\nkey E\n", "erase"},
    {"key Esc\nkey S\nkey Down\n", "sort"},
    {"key Enter\nkey Q\n", "query"},
    {"key S\n", "search"},
    {"key Tab\n", "browser"},
    {"key N\nkey P\nkey E\n", "edit"},
    {"key Esc\nkey Q\nkey P\nkey Tab\nkey Q\nkey L\n", "labels"},
    {"key Y\nkey N\nkey Tab\nkey Q\nkey S\nkey Tab\nkey D\n", "browser-dial"},
    {"key x\nkey Up\nkey D\n", "dial"},
    {"key x\nkey P\nkey Down\n", "parms"},
    {"key Esc\n", "end"},
    {"key Esc\n", ""},
};

const std::vector<ScreenCheck> kScreens = {
    {"more", "the record form",
     [](const Shot& s) { return s.TextAtCell(6, 8, 11, kCyan) == "First Name:"; }},
    {"change", "the form being edited",
     [](const Shot& s) { return s.TextAtCell(6, 19, 6, kYellow) == "First3"; }},
    {"erase", "the erase question",
     [](const Shot& s) { return s.TextAt(140, 280, 26, kWhite) == "Continue with this Erase ?"; }},
    {"sort", "the Select Field menu",
     [](const Shot& s) { return s.TextAt(240, 123, 12, kLightBlue) == "Select Field"; }},
    {"query", "the destination dialog",
     [](const Shot& s) { return s.TextAt(210, 233, 20, kWhite) == "Send This Query To ?"; }},
    {"search", "the search form",
     [](const Shot& s) { return s.TextAtCell(6, 43, 17, kYellow) == "Enter Search Text"; }},
    {"browser", "the match browser",
     [](const Shot& s) { return s.TextAtCell(6, 43, 15, kRed) == "Record Number #"; }},
    {"edit", "a found entry being edited",
     [](const Shot& s) { return s.TextAtCell(6, 43, 14, kYellow) == "Edit Text Mode"; }},
    {"labels", "the test-label question",
     [](const Shot& s) { return s.TextAt(140, 260, 19, kWhite) == "Print Test Labels ?"; }},
    {"browser-dial", "the dialing box over the browser",
     [](const Shot& s) { return s.Pixel(75, 200) == kBrown; }},
    {"dial", "the dialing box", [](const Shot& s) { return s.Pixel(75, 200) == kBrown; }},
    {"parms", "the modem parameters",
     [](const Shot& s) { return s.TextAtCell(11, 12, 10, kBlack) == " CommPort:"; }},
    {"end", "the main screen",
     [](const Shot& s) { return s.TextAt(90, 402, 8, kWhite) == "bluefern"; }},
};

TEST(PointerLevelTest, EveryScreenWaitsWithThePointerShown) {
  const struct {
    const char* name;
    const std::vector<Step>& steps;
    std::vector<std::string> args;
  } runs[] = {
      {"clicks with a pointer", kByClicks, {}},
      {"keys with a pointer", kByKeys, {}},
      {"keys without a pointer", kByKeys, {"--no-mouse"}},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    ScratchDirectory dir;
    testing::WritePhoneBook(3);
    PseudoTerminal modem;
    std::vector<std::string> args = run.args;
    args.insert(args.end(), {"--com1", modem.SlavePath()});
    ASSERT_EQ(RunHeadless(Script(run.steps), "2024-03-05 21:41:07", args), 0);
    for (const ScreenCheck& screen : kScreens) {
      EXPECT_TRUE(screen.shows(Shot(screen.shot + ".ppm"))) << screen.what << " not reached";
    }
    // The main screen's dialing reached the modem; the browser's, of the new entry that has
    // no number, was refused on its box, so that no dial command took the line off hook.
    std::string sent = modem.Received();
    EXPECT_EQ(sent.find("ATDT"), sent.rfind("ATDT")) << sent;
    EXPECT_NE(sent.find("ATDT555-3;"), std::string::npos) << sent;
    EXPECT_EQ(Shot("browser-dial.ppm").SmallTextAt(84, 236, 29, kBlack),
              "Not dialed: no digits to dial")
        << "the browser's dialing of an entry without a number was not refused";
  }
}

}  // namespace
}  // namespace bluefern
