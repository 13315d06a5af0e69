// Dialing end to end on a pseudo-terminal: scripted keys and clicks in, the bytes the modem
// would receive and the line settings out.
#include "modem/dial_number.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/failure.h"
#include "platform/platform.h"
#include "pty_support.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::NumberedEntry;
using testing::PseudoTerminal;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::Shot;
using testing::WriteText;

// A one-entry phone book whose Phone field holds exactly these 14 bytes (blank-padded).
void WritePhone(const std::string& phone) {
  PhoneRecord record = NumberedEntry(1);
  std::string field = phone;
  field.resize(14, ' ');
  std::copy(field.begin(), field.end(), record.Phone.begin());
  std::ofstream out("VEDIROZ.DAT", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(record.Bytes().data()), kRecordBytes);
}

// Selects the one entry, dials, ends the wait with a key; a second D would dial again only
// if that key reached the command loop (it would select the entry again).
const char* kDialThenKey = "key Up\nkey D\nshot dial.ppm\nkey Up\nkey D\nshot after.ppm\nkey Esc\n";

TEST(DialNumberTest, DefaultsSendDialThenResetAt1200EightNOne) {
  ScratchDirectory dir;
  PseudoTerminal pty;
  WritePhone("555-123");
  ASSERT_EQ(RunHeadless(kDialThenKey, "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}), 0);
  EXPECT_EQ(pty.Received(), "ATDT555-123;H2M0\rATZ\r");
  termios t = pty.Settings();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);

  Shot dial("dial.ppm");
  EXPECT_EQ(dial.Pixel(75, 200), kBrown);  // the brown box
  Shot after("after.ppm");
  EXPECT_NE(after.Pixel(75, 200), kBrown);  // the main screen repainted over it
}

TEST(DialNumberTest, NumbersAreTrimmedAndControlBytesLeftOut) {
  struct Case {
    std::string phone;
    std::string sent;
  };
  const Case cases[] = {
      {"  555-123", "ATDT555-123;H2M0\rATZ\r"},
      {"555-\x7f" "123\r", "ATDT555-123;H2M0\rATZ\r"},
      // No number: a dial command alone would take the line off hook. Nothing is sent.
      {"", ""},
      {std::string(14, '\0'), ""},
      // A command slipped in: its letters are no keypad word, so nothing is sent.
      {"555\rATH1\x7f", ""},
      // A ";" would end the dialing and have the modem run the rest as commands.
      {"555;ATH1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("phone \"" + c.phone + "\"");
    ScratchDirectory dir;
    PseudoTerminal pty;
    WritePhone(c.phone);
    ASSERT_EQ(RunHeadless(kDialThenKey, "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}), 0);
    EXPECT_EQ(pty.Received(), c.sent);
  }
}

// Closing the program while the line is held hangs up first.
TEST(DialNumberTest, QuitDuringTheWaitSendsTheReset) {
  ScratchDirectory dir;
  PseudoTerminal pty;
  WritePhone("555-123");
  ASSERT_EQ(
      RunHeadless("key Up\nkey D\nquit\n", "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}), 0);
  EXPECT_EQ(pty.Received(), "ATDT555-123;H2M0\rATZ\r");
}

TEST(DialNumberTest, TrimmedNumberIsShownInTheBox) {
  ScratchDirectory dir;
  PseudoTerminal pty;
  WritePhone("   555-123");
  ASSERT_EQ(RunHeadless(kDialThenKey, "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}), 0);
  Shot dial("dial.ppm");
  // "5" drawn tall at (260, 210): its glyph rows doubled, in black on the brown face.
  int black = 0;
  for (int y = 210; y < 226; ++y)
    for (int x = 260; x < 268; ++x) black += dial.Pixel(x, y) == kBlack;
  EXPECT_GT(black, 0);
  EXPECT_EQ(dial.Pixel(170 + 10 * 8 + 5, 212),
            kBrown);  // nothing between "Dialing:" and the number
}

TEST(DialNumberTest, MainScreenComesBackOnTheLastPage) {
  ScratchDirectory dir;
  PseudoTerminal pty;
  testing::WritePhoneBook(40);
  ASSERT_EQ(RunHeadless("shot start.ppm\nkey PgUp\nkey Up\nkey D\nkey x\nshot after.ppm\nkey Esc\n",
                        "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}),
            0);
  EXPECT_TRUE(testing::ReadBytes("start.ppm") == testing::ReadBytes("after.ppm"));
  EXPECT_EQ(pty.Received().substr(0, 4), "ATDT");
}

TEST(DialNumberTest, SecondPortAt9600) {
  ScratchDirectory dir;
  PseudoTerminal one, two;
  WritePhone("555-123");
  WriteText("VMODEM.DAT", "2\r\n9600\r\nATD\r\n;\r\nATH\r\n");
  ASSERT_EQ(RunHeadless(kDialThenKey, "2024-03-05 21:41:07",
                        {"--com1", one.SlavePath(), "--com2", two.SlavePath()}),
            0);
  EXPECT_EQ(one.Received(), "");
  EXPECT_EQ(two.Received(), "ATD555-123;\rATH\r");
  termios t = two.Settings();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
}

// The speed set in Parms is the speed the port opens at, the fast ones too.
TEST(DialNumberTest, ParmsAt115200OpensThePortAtThatSpeed) {
  ScratchDirectory dir;
  PseudoTerminal pty;
  WritePhone("555-123");
  ASSERT_EQ(RunHeadless("key P\nkey Down\nkey #25\ntype 115200\nkey Tab\n" + std::string(kDialThenKey),
                        "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}),
            0);
  EXPECT_EQ(pty.Received(), "ATDT555-123;H2M0\rATZ\r");
  termios t = pty.Settings();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
}

// A port that cannot be used: the failure trap rebuilds the main screen (no dialing box in
// the shot), says on standard error which device failed and why, and the port gets nothing.
TEST(DialNumberTest, UnusablePortsRestartTheMainScreen) {
  struct Case {
    const char* name;
    std::string params;  // VMODEM.DAT; empty: none
    bool missingDevice;
    bool stalled;
    std::string why;  // part of the message on standard error
  };
  const Case cases[] = {
      {"port 0", "0\r\n1200\r\nATDT\r\n;H2M0\r\nATZ\r\n", false, false, "no port \"0\""},
      {"port 3", "3\r\n1200\r\nATDT\r\n;H2M0\r\nATZ\r\n", false, false, "no port \"3\""},
      {"speed 1000", "1\r\n1000\r\nATDT\r\n;H2M0\r\nATZ\r\n", false, false, "\"1000\""},
      {"speed 0", "1\r\n0\r\nATDT\r\n;H2M0\r\nATZ\r\n", false, false, "\"0\""},
      {"blank speed", "1\r\n\r\nATDT\r\n;H2M0\r\nATZ\r\n", false, false, "\"\""},
      {"missing device", "", true, false, "cannot open"},
      {"stalled port", "", false, true, "stalled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    PseudoTerminal pty;
    WritePhone("555-123");
    if (!c.params.empty()) WriteText("VMODEM.DAT", c.params);
    std::string device = c.missingDevice ? dir.Path() + "/no-such-tty" : pty.SlavePath();
    if (c.stalled) pty.Stall();
    ::testing::internal::CaptureStderr();
    int status = RunHeadless("key Up\nkey D\nshot after.ppm\nkey Esc\n", "2024-03-05 21:41:07",
                             {"--com1", device});
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_NE(errors.find("restarting"), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
    if (c.missingDevice || c.stalled) {
      EXPECT_NE(errors.find(device), std::string::npos) << errors;
    } else {
      // A setting the port cannot take: the message says where it came from and where to
      // set it right.
      EXPECT_NE(errors.find("VMODEM.DAT"), std::string::npos) << errors;
      EXPECT_NE(errors.find("Parms"), std::string::npos) << errors;
    }
    Shot after("after.ppm");
    EXPECT_NE(after.Pixel(75, 200), kBrown);
    EXPECT_EQ(pty.Received(), "");
  }
}

// The failure trap sets FailureFlag; dialing clears it before it opens the port, so the flag
// tells whether anything failed since the last dialing that opened its port.
TEST(DialNumberTest, FailureFlagSaysWhetherTheLastDialingOpenedItsPort) {
  const std::string port0 = "0\r\n1200\r\nATDT\r\n;H2M0\r\nATZ\r\n";
  const std::string fixPort = "key P\ntype 1\nkey Tab\n";
  struct Case {
    const char* name;
    std::string params;  // VMODEM.DAT; empty: none
    std::string script;
    int flag;
  };
  const Case cases[] = {
      {"no dialing", "", "key Esc\n", 0},
      {"the port opened", "", kDialThenKey, 0},
      {"the port failed", port0, "key Up\nkey D\nkey Esc\n", 1},
      {"a failure outside dialing", "1\r\n", "key P\nkey Esc\n", 1},
      {"failed, then set right and dialled", port0,
       "key Up\nkey D\n" + fixPort + "key Up\nkey D\nkey x\nkey Esc\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    PseudoTerminal pty;
    WritePhone("555-123");
    if (!c.params.empty()) WriteText("VMODEM.DAT", c.params);
    RunProbe probe;
    ::testing::internal::CaptureStderr();
    int status = RunHeadless(c.script, "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}, &probe);
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(probe.failureFlag, c.flag) << errors;
  }
}

// A device whose pointer is held down (any button) for a few readings, and which notes what
// the modem has received at each of them.
class HeldButtonDevice : public Device {
 public:
  HeldButtonDevice(PseudoTerminal& pty, int button) : pty_(pty), button_(button) {}
  void Present(Framebuffer&) override {}
  std::string NextKey() override { return ""; }
  bool HasPointer() const override { return true; }
  PointerReading Pointer() override {
    ++reads_;
    if (reads_ < kDownFrom || reads_ >= kDownFrom + kHeldReads) return {{320, 400}, 0};
    receivedWhileHeld += pty_.Received(50);
    return {{320, 400}, button_};
  }
  void ShowPointer(bool) override {}
  void WaitForInput(int) override {}
  bool CloseRequested() override { return false; }

  std::string receivedWhileHeld;

 private:
  static constexpr int kDownFrom = 3, kHeldReads = 4;
  PseudoTerminal& pty_;
  int button_;
  int reads_ = 0;
};

struct NoClock : ClockDisplay {
  void ClockRefresh(std::string&) override {}
};

TEST(DialNumberTest, AnyButtonEndsTheWaitAndTheResetFollowsTheRelease) {
  for (int button : {1, 2, 4}) {
    SCOPED_TRACE("button " + std::to_string(button));
    ScratchDirectory dir;
    PseudoTerminal pty;
    auto device = std::make_unique<HeldButtonDevice>(pty, button);
    HeldButtonDevice& held = *device;
    Platform platform(std::move(device), MakeVirtualClock(0));
    platform.Serial().SetDevice(1, pty.SlavePath());
    platform.MouseReset();
    NoClock clock;
    FieldEditor editor(platform, clock);
    Ui ui{platform, platform.Screen(), editor, clock};
    int FailureFlag = 1;
    std::string number = " 555-123      ";
    DialNumber(ui, FailureFlag, number, std::nullopt, "");
    EXPECT_EQ(held.receivedWhileHeld, "ATDT555-123;H2M0\r");
    EXPECT_EQ(pty.Received(), "ATZ\r");
    EXPECT_EQ(FailureFlag, 0);
    EXPECT_EQ(number, "555-123");                               // left trimmed for the caller
    EXPECT_EQ(platform.Screen().Pixel({100, 271}), kDarkGrey);  // the close button pressed
  }
}

TEST(DialNumberTest, FlagIsClearedBeforeThePortFails) {
  ScratchDirectory dir;
  Platform platform(MakeHeadlessDevice(false), MakeVirtualClock(0));
  platform.Serial().SetDevice(1, dir.Path() + "/no-such-tty");
  NoClock clock;
  FieldEditor editor(platform, clock);
  Ui ui{platform, platform.Screen(), editor, clock};
  int FailureFlag = 1;
  std::string number = "555";
  EXPECT_THROW(DialNumber(ui, FailureFlag, number, std::nullopt, ""), PlatformFailure);
  EXPECT_EQ(FailureFlag, 0);
}

}  // namespace
}  // namespace bluefern
