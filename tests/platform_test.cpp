// Platform services that the screens lean on: the clock texts and ticks, scripted input,
// the script language, text files and what the pointer shows.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display/device.h"
#include "platform/failure.h"
#include "platform/files/files.h"
#include "platform/script/script.h"
#include "test_support.h"

namespace bluefern {
namespace {

Platform HeadlessAt(const char* when) {
  return Platform(MakeHeadlessDevice(true), MakeVirtualClock(*ParseCivil(when)));
}

TEST(ClockTest, DateAndTimeTextsAcrossMidnight) {
  Platform platform = HeadlessAt("2024-12-31 23:59:59");
  EXPECT_EQ(platform.DateString(), "12-31-2024");
  EXPECT_EQ(platform.TimeString(), "23:59:59");
  platform.TimeSource().Pass(1000);
  EXPECT_EQ(platform.DateString(), "01-01-2025");
  EXPECT_EQ(platform.TimeString(), "00:00:00");
  EXPECT_FALSE(ParseCivil("2024-02-30 10:00:00"));
  EXPECT_FALSE(ParseCivil("2024-03-05 24:00:00"));
  EXPECT_FALSE(ParseCivil("2024-03-05 10:00"));
  EXPECT_TRUE(ParseCivil("2024-02-29 10:00:00"));
}

TEST(ClockTest, TicksRunAtThePcTimerRate) {
  const std::int64_t midnight = *ParseCivil("2024-03-05 00:00:00");
  EXPECT_EQ(TicksSinceMidnight(midnight), 0);
  EXPECT_EQ(TicksSinceMidnight(midnight + 1000), 18);  // 18.2 a second
  EXPECT_EQ(TicksSinceMidnight(midnight + 3600'000), 65543);
  EXPECT_EQ(TicksSinceMidnight(midnight + 86'399'999), 1573042);

  Platform platform = HeadlessAt("2024-03-05 10:00:00");
  std::int64_t start = platform.Ticks(), startMs = platform.TimeSource().NowMs();
  platform.WaitTicks(3);
  EXPECT_EQ(platform.Ticks(), start + 3);
  EXPECT_LE(platform.TimeSource().NowMs() - startMs, 3 * 55 + 1);  // the first tick may be partial
  platform.WaitTicks(0);
  EXPECT_EQ(platform.Ticks(), start + 3);

  // The day's last tick is cut short: the next one starts at midnight, counting from 0.
  Platform late = HeadlessAt("2024-03-05 23:59:59");
  late.TimeSource().Pass(970);
  late.WaitTicks(1);
  EXPECT_EQ(late.Ticks(), 0);
  EXPECT_EQ(late.TimeSource().NowMs(), *ParseCivil("2024-03-06 00:00:00"));
}

// A device that keeps how long each wait for input may sleep.
class WaitRecordingDevice : public Device {
 public:
  explicit WaitRecordingDevice(std::vector<int>& waits) : waits_(waits) {}
  void Present(Framebuffer&) override {}
  std::string NextKey() override { return ""; }
  bool HasPointer() const override { return true; }
  PointerReading Pointer() override { return {}; }
  void ShowPointer(bool) override {}
  void WaitForInput(int maxMs) override { waits_.push_back(maxMs); }
  bool CloseRequested() override { return false; }

 private:
  std::vector<int>& waits_;
};

// A wait for input lets the device sleep until the next tick or second and not a millisecond
// longer, so that the cursor's blink and the clock stay on time while the processor rests;
// walked from change to change across midnight, where the ticks start again.
TEST(IdleTest, SleepsUntilTheNextTickOrSecond) {
  std::vector<int> waits;
  Platform platform(std::make_unique<WaitRecordingDevice>(waits),
                    MakeVirtualClock(*ParseCivil("2024-03-05 23:59:58") + 17));
  platform.MouseReset();
  platform.MouseShow();
  int ticks = 0, seconds = 0;
  for (int step = 0; step < 60; ++step) {
    platform.Idle();
    ASSERT_EQ(waits.size(), static_cast<std::size_t>(step + 1));
    const int ms = waits.back();
    ASSERT_GT(ms, 0) << "step " << step;
    const std::int64_t tick = platform.Ticks();
    const std::string time = platform.TimeString();
    platform.TimeSource().Pass(ms - 1);
    ASSERT_EQ(platform.Ticks(), tick) << "slept past a tick at " << time << ", step " << step;
    ASSERT_EQ(platform.TimeString(), time) << "slept past a second, step " << step;
    platform.TimeSource().Pass(1);
    const bool ticked = platform.Ticks() != tick;
    const bool turned = platform.TimeString() != time;
    ASSERT_TRUE(ticked || turned) << "woke at " << time << " with nothing changed, step " << step;
    ticks += ticked;
    seconds += turned;
  }
  EXPECT_EQ(platform.DateString(), "03-06-2024");
  EXPECT_GE(ticks, 50);
  EXPECT_GE(seconds, 3);
}

TEST(ScriptTest, KeyNamesAndBadLines) {
  EXPECT_EQ(KeyFromName("Esc"), "\x1b");
  EXPECT_EQ(KeyFromName("PgDn"), std::string("\0Q", 2));
  EXPECT_EQ(KeyFromName("F1"), std::string("\0;", 2));
  EXPECT_EQ(KeyFromName("F10"), std::string("\0D", 2));
  EXPECT_EQ(KeyFromName("#254"), "\xFE");
  EXPECT_EQ(KeyFromName("#"), "#");
  EXPECT_EQ(KeyFromName("F11"), "");
  EXPECT_EQ(KeyFromName("#256"), "");

  std::vector<ScriptCommand> commands =
      ParseScript("# a comment\n\nkey  \ntype  two words\nclick 1 2 3\nwait 10\n", "s");
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0].keys, std::vector<std::string>{" "});  // key followed by a blank
  EXPECT_EQ(commands[1].keys.size(), 10u);                     // " two words"
  EXPECT_EQ(commands[2].buttons, 3);
  EXPECT_EQ(commands[3].line, 6);
  for (const char* bad : {"key\n", "key Foo\n", "click 1\n", "click 1 480\n", "wait -5\n",
                          "shot a.bmp\n", "release now\n", "jump\n", "job\n", "job wait 5\n",
                          "job key Foo\n", "job click 1\n"}) {
    EXPECT_THROW(ParseScript(bad, "s"), ScriptError) << bad;
  }
}

TEST(ScriptTest, JobInputWaitsForTheNextJobPoll) {
  Platform platform = HeadlessAt("2024-03-05 10:00:00");
  platform.AttachScript(
      std::make_unique<Script>(ParseScript("job key Esc\njob click 5 6\nkey s\n", "s")));
  ASSERT_EQ(platform.MouseReset(), -1);
  platform.MouseShow();  // as every wait for input has it
  platform.Idle();  // takes both job lines and the key after them
  EXPECT_EQ(platform.PollKey(), "s");
  EXPECT_EQ(platform.PollKey(), "");  // held back from wait points
  EXPECT_EQ(platform.MouseState().buttons, 0);
  platform.JobPoll();
  EXPECT_EQ(platform.PollKey(), "\x1b");
  PointerReading click = platform.MouseState();
  EXPECT_EQ(click.buttons, 1);
  EXPECT_EQ(click.at, (Point{5, 6}));
  EXPECT_EQ(platform.MouseState().buttons, 0);
}

TEST(ScriptTest, AClickIsAPressAndAReleaseThatTheProgramReads) {
  Platform platform = HeadlessAt("2024-03-05 10:00:00");
  platform.AttachScript(std::make_unique<Script>(ParseScript("click 10 20\nkey a\n", "s")));
  ASSERT_EQ(platform.MouseReset(), -1);
  platform.MouseShow();  // as every wait for input has it
  platform.Idle();
  EXPECT_EQ(platform.MouseState().buttons, 1);
  platform.Idle();
  EXPECT_EQ(platform.PollKey(), "");  // the next line waits until the release has been read
  PointerReading up = platform.MouseState();
  EXPECT_EQ(up.buttons, 0);
  EXPECT_EQ(up.at, (Point{10, 20}));
  EXPECT_EQ(platform.MouseState().buttons, 0);
  EXPECT_EQ(platform.PollKey(), "");  // nor is it given before a wait point
  platform.Idle();
  EXPECT_EQ(platform.PollKey(), "a");
  EXPECT_THROW(platform.Idle(), QuitRequested);  // the script is used up
}

TEST(FilesTest, TextLinesEndInCrLfAndFailuresThrow) {
  testing::ScratchDirectory dir;
  Files files;
  files.WriteLines("VMODEM.DAT", {"1", "1200", "ATDT"}, "temp.tmp");
  EXPECT_EQ(testing::ReadBytes("VMODEM.DAT"),
            (std::vector<std::uint8_t>{'1', '\r', '\n', '1', '2', '0', '0', '\r', '\n', 'A', 'T',
                                       'D', 'T', '\r', '\n'}));
  EXPECT_EQ(files.ReadLines("VMODEM.DAT"), (std::vector<std::string>{"1", "1200", "ATDT"}));
  EXPECT_FALSE(testing::ReadBytes("temp.tmp").size());
  EXPECT_TRUE(files.Exists("VMODEM.DAT"));
  files.Delete("VMODEM.DAT");
  EXPECT_FALSE(files.Exists("VMODEM.DAT"));
  EXPECT_THROW(files.ReadLines("VMODEM.DAT"), PlatformFailure);
  EXPECT_THROW(files.Delete("VMODEM.DAT"), PlatformFailure);

  auto records = files.OpenRecords("r.dat", 4);
  records->Write(2, std::vector<std::uint8_t>{1, 2, 3, 4});
  std::vector<std::uint8_t> out(8, 9);
  records->Read(2, out, 2);  // the second record lies past the end: NUL
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
  files.CloseAll();
  EXPECT_FALSE(records->IsOpen());
  EXPECT_DEATH(records->Read(1, out), "used after closing");
}

// A device that keeps every ShowPointer call, so a test can see what the window would show.
class RecordingDevice : public Device {
 public:
  RecordingDevice(bool hasPointer, std::vector<bool>& shows)
      : hasPointer_(hasPointer), shows_(shows) {}
  void Present(Framebuffer&) override {}
  std::string NextKey() override { return ""; }
  bool HasPointer() const override { return hasPointer_; }
  PointerReading Pointer() override { return {}; }
  void ShowPointer(bool shown) override { shows_.push_back(shown); }
  void WaitForInput(int) override {}
  bool CloseRequested() override { return false; }

 private:
  bool hasPointer_;
  std::vector<bool>& shows_;
};

struct PointerCase {
  bool hasPointer;
  const char* calls;    // R MouseReset, S MouseShow, H MouseHide
  const char* visible;  // after each call: '+' shown, '-' hidden
};

// The pointer shows only at the top level; a show at the top level changes nothing, so a
// routine that shows and hides around its drawing leaves a hidden pointer hidden.
TEST(PointerTest, VisibilityFollowsTheShowLevel) {
  const std::vector<PointerCase> cases = {
      // calls, then the visibility after each
      {true, "R", "-"},
      {true, "RS", "-+"},
      {true, "RSH", "-+-"},
      {true, "RSSH", "-++-"},
      {true, "RSSSHS", "-+++-+"},
      {true, "RHS", "---"},
      {true, "RHSS", "---+"},
      {true, "RSHHSS", "-+---+"},
      {true, "RSR", "-+-"},
      {true, "RHHRS", "----+"},
      // No pointer to show before the first reset, nor without a pointing device.
      {true, "SRS", "--+"},
      {false, "RSSH", "----"},
      {false, "RS", "--"},
  };
  for (const PointerCase& c : cases) {
    std::vector<bool> shows;
    Platform platform(std::make_unique<RecordingDevice>(c.hasPointer, shows),
                      MakeVirtualClock(*ParseCivil("2024-03-05 10:00:00")));
    std::string seen;
    for (const char* call = c.calls; *call; ++call) {
      if (*call == 'R') {
        EXPECT_EQ(platform.MouseReset(), c.hasPointer ? -1 : 0);
      } else if (*call == 'S') {
        platform.MouseShow();
      } else {
        platform.MouseHide();
      }
      seen += !shows.empty() && shows.back() ? '+' : '-';
    }
    EXPECT_EQ(seen, c.visible) << "calls " << c.calls
                               << (c.hasPointer ? " with a pointer" : " without one");
  }
}

}  // namespace
}  // namespace bluefern
