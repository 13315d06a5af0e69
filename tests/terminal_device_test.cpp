// The terminal backend as a terminal sees it: started by itself where there is no display, the
// terminal given back as it was on every way out, a resize followed, only the clock sent while
// the program waits, no mouse reporting with --no-mouse, and pixels where the terminal says it
// shows them. Also the tables that turn ncurses' keys into the program's.
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "platform/display/keys.h"
#include "platform/display/palette.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_pixels.h"
#include "terminal_session.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::TerminalSession;
using testing::WritePhoneBook;

constexpr int kShowMs = 10000;

std::string Ext(int scanCode) { return ExtendedKey(scanCode); }

TEST(TerminalKeysTest, NcursesKeysAreTheProgramsKeys) {
  struct Case {
    int code;
    std::string key;
  };
  const Case cases[] = {
      {KEY_UP, Ext(kScanUp)},
      {KEY_DOWN, Ext(kScanDown)},
      {KEY_LEFT, Ext(kScanLeft)},
      {KEY_RIGHT, Ext(kScanRight)},
      {KEY_HOME, Ext(kScanHome)},
      {KEY_END, Ext(kScanEnd)},
      {KEY_PPAGE, Ext(kScanPgUp)},
      {KEY_NPAGE, Ext(kScanPgDn)},
      {KEY_IC, Ext(kScanInsert)},
      {KEY_DC, Ext(kScanDelete)},
      {KEY_F(1), Ext(kScanF1)},
      {KEY_F(10), Ext(kScanF1 + 9)},
      {KEY_A1, Ext(kScanHome)},
      {KEY_C3, Ext(kScanPgDn)},
      {KEY_ENTER, "\r"},
      {KEY_BACKSPACE, "\b"},
      {KEY_BTAB, "\t"},
      {KEY_F(11), ""},
      {KEY_RESIZE, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyFromCurses(c.code), c.key) << "key code " << c.code;
}

TEST(TerminalKeysTest, CharactersAreTheProgramsKeys) {
  struct Case {
    wchar_t ch;
    std::string key;
  };
  const Case cases[] = {
      {L'\r', "\r"}, {L'\n', "\r"}, {L'\t', "\t"},  {127, "\b"},    {8, "\b"},  {25, "\x19"},
      {L'a', "a"},   {L'~', "~"},   {L'é', "\x82"}, {L'░', "\xB0"}, {L'€', ""}, {0x1F600, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyFromCharacter(c.ch), c.key) << "character U+" << std::hex << int(c.ch);
  }
}

TEST(PixelAnswersTest, TheTerminalsOwnAnswerDecides) {
  struct Case {
    std::string answers;
    PixelProtocol protocol;
  };
  const Case cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", PixelProtocol::kKitty},
      {"\x1b[?62;4;6;22c", PixelProtocol::kSixel},
      {"\x1b[?4c", PixelProtocol::kSixel},
      {"\x1b[?62;44;22c", PixelProtocol::kNone},  // 44 is not 4
      {"\x1b[?1;2c", PixelProtocol::kNone},
      {"\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62c", PixelProtocol::kNone},
      {"", PixelProtocol::kNone},  // no answer at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPixelAnswers(c.answers), c.protocol) << ::testing::PrintToString(c.answers);
  }
}

// The program in a terminal that first showed "before" on its ordinary screen.
class TerminalDeviceTest : public ::testing::Test {
 protected:
  std::unique_ptr<TerminalSession> Start(const std::vector<std::string>& args = {"--terminal"},
                                         int rows = 30, int columns = 80) {
    std::string command = "printf before; exec '" BLUEFERN_BINARY "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    auto session = std::make_unique<TerminalSession>(
        std::vector<std::string>{"/bin/sh", "-c", command}, rows, columns);
    return session;
  }
  static bool MainScreenShown(const TerminalSession& session) {
    for (int row = 7; row < 23; ++row) {
      if (session.Row(row).find("(bottom of file)") != std::string::npos) return true;
    }
    return false;
  }
  // The terminal is as the program found it: its ordinary screen with what it showed, the
  // cursor, no mouse reports, and the line settings a fresh terminal has.
  static void ExpectGivenBack(TerminalSession& session) {
    EXPECT_FALSE(session.AltScreen());
    EXPECT_TRUE(session.CursorVisible());
    EXPECT_EQ(session.MouseMode(), 0);
    EXPECT_EQ(session.Row(0).substr(0, 6), "before");
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios fresh{}, now{};
    tcgetattr(slave, &fresh);
    close(slave);
    close(master);
    int used = open(session.SlaveName().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(used, 0);
    tcgetattr(used, &now);
    close(used);
    EXPECT_EQ(now.c_lflag, fresh.c_lflag);
    EXPECT_EQ(now.c_iflag, fresh.c_iflag);
    EXPECT_EQ(now.c_oflag, fresh.c_oflag);
  }

  ScratchDirectory scratch_;
};

TEST_F(TerminalDeviceTest, EveryWayOutGivesTheTerminalBackAndShortensThePhoneBook) {
  // Erase marks the first entry; the shortening at the end takes it out of the file.
  struct Way {
    const char* name;
    std::function<void(TerminalSession&)> leave;
    int status;
  };
  const Way ways[] = {
      {"Esc", [](TerminalSession& s) { s.Key("Esc"); }, 0},
      {"Ctrl+C", [](TerminalSession& s) { s.Send("\x03"); }, 0},
      {"SIGTERM", [](TerminalSession& s) { kill(s.Pid(), SIGTERM); }, 0},
      {"SIGHUP", [](TerminalSession& s) { kill(s.Pid(), SIGHUP); }, 0},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    WritePhoneBook(3);
    ASSERT_EQ(testing::RunHeadless("key PgUp\nkey E\nkey Y\n"), 0);
    const std::vector<std::uint8_t> erased = ReadBytes("VEDIROZ.DAT");
    WritePhoneBook(3);
    auto session = Start();
    ASSERT_TRUE(session->WaitUntil([&] { return MainScreenShown(*session); }, kShowMs));
    session->Key("PgUp");
    session->Key("E");
    session->Key("Y");
    session->Settle();
    way.leave(*session);
    EXPECT_EQ(session->WaitForExit(kShowMs), way.status);
    EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), erased);
    ExpectGivenBack(*session);
  }
}

TEST_F(TerminalDeviceTest, AFailureAndACrashGiveTheTerminalBackToo) {
  // A phone book that cannot be opened fails at every restart: the program ends with status 1
  // and says why. A crash (SIGABRT, SIGSEGV) is given back by the signal's handler.
  std::filesystem::create_directory("VEDIROZ.DAT");
  auto failing = Start();
  EXPECT_EQ(failing->WaitForExit(kShowMs), 1);
  EXPECT_NE(failing->Output().find("VEDIROZ.DAT"), std::string::npos);
  ExpectGivenBack(*failing);
  std::filesystem::remove("VEDIROZ.DAT");

  for (int signal : {SIGABRT, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal));
    auto crashing = Start();
    ASSERT_TRUE(crashing->WaitUntil([&] { return MainScreenShown(*crashing); }, kShowMs));
    kill(crashing->Pid(), signal);
    EXPECT_EQ(crashing->WaitForExit(kShowMs), 128 + signal);
    ExpectGivenBack(*crashing);
  }
}

TEST_F(TerminalDeviceTest, StartsInTheTerminalByItselfWithoutADisplay) {
  auto session = Start({});
  EXPECT_TRUE(session->WaitUntil([&] { return MainScreenShown(*session); }, kShowMs));
  EXPECT_NE(session->MouseMode(), 0);
  session->Key("Esc");
  EXPECT_EQ(session->WaitForExit(kShowMs), 0);
}

TEST_F(TerminalDeviceTest, ATerminalTooSmallSaysWhatItNeedsUntilItIsLarger) {
  auto session = Start({"--terminal"}, 24, 80);
  const std::string needed = "needs a terminal of at least 80 x 30 characters; this one is";
  ASSERT_TRUE(session->WaitUntil(
      [&] { return session->Row(0).find(needed + " 80 x 24") != std::string::npos; }, kShowMs))
      << session->Row(0);
  session->Resize(30, 100);
  EXPECT_TRUE(session->WaitUntil([&] { return MainScreenShown(*session); }, kShowMs));
  session->Resize(30, 79);
  EXPECT_TRUE(session->WaitUntil(
      [&] { return session->Row(0).find(needed + " 79 x 30") != std::string::npos; }, kShowMs));
  session->Resize(30, 80);
  EXPECT_TRUE(session->WaitUntil([&] { return MainScreenShown(*session); }, kShowMs));
  // The keys work all along; the program ends as usual.
  session->Key("Esc");
  EXPECT_EQ(session->WaitForExit(kShowMs), 0);
}

TEST_F(TerminalDeviceTest, WhileWaitingOnlyTheClocksCellsAreSent) {
  auto session = Start();
  ASSERT_TRUE(session->WaitUntil([&] { return MainScreenShown(*session); }, kShowMs));
  session->Settle();
  const std::size_t full = session->Output().size();
  const std::string before = session->Row(5) + session->Row(20);
  // Two seconds hold two ticks of the clock, whatever the phase.
  session->WaitUntil([] { return false; }, 2100);
  const std::size_t idle = session->Output().size() - full;
  EXPECT_GT(idle, 0u);
  EXPECT_LT(idle * 10, full) << idle << " bytes while waiting, " << full << " for the screen";
  EXPECT_EQ(session->Row(5) + session->Row(20), before);
}

TEST_F(TerminalDeviceTest, NoMouseMeansNoMouseReports) {
  auto session = Start({"--terminal", "--no-mouse"});
  ASSERT_TRUE(session->WaitUntil([&] { return MainScreenShown(*session); }, kShowMs));
  EXPECT_EQ(session->MouseMode(), 0);
  session->Key("Esc");
  EXPECT_EQ(session->WaitForExit(kShowMs), 0);
}

// A terminal that says it shows sixel graphics gets the screen as sixels; decoded, they are
// the headless frame's pixels.
std::vector<int> DecodeSixels(const std::string& data, int width, int height) {
  std::vector<int> pixels(static_cast<std::size_t>(width * height), -1);
  std::map<int, int> paletteOf;  // sixel colour register -> palette index
  int colour = 0, x = 0, band = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    char c = data[i];
    int repeat = 1;
    if (c == '#') {
      std::size_t end = data.find_first_not_of("0123456789;", i + 1);
      std::string fields = data.substr(i + 1, end - i - 1);
      std::vector<int> values;
      std::stringstream parts(fields);
      for (std::string part; std::getline(parts, part, ';');) values.push_back(std::stoi(part));
      colour = values[0];
      if (values.size() == 5) {  // #n;2;r;g;b in percent: the nearest palette colour
        int best = 0, bestDistance = 1 << 30;
        for (int p = 0; p < 16; ++p) {
          int dr = kPalette[p].r * 100 / 255 - values[2],
              dg = kPalette[p].g * 100 / 255 - values[3],
              db = kPalette[p].b * 100 / 255 - values[4];
          int distance = dr * dr + dg * dg + db * db;
          if (distance < bestDistance) bestDistance = distance, best = p;
        }
        paletteOf[colour] = best;
      }
      i = end - 1;
      continue;
    }
    if (c == '!') {
      std::size_t end = data.find_first_not_of("0123456789", i + 1);
      repeat = std::stoi(data.substr(i + 1, end - i - 1));
      i = end;
      c = data[i];
    }
    if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      band += 6;
    } else if (c >= '?' && c <= '~') {
      for (int n = 0; n < repeat; ++n, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if (((c - '?') >> bit) & 1 && x < width && band + bit < height) {
            pixels[(band + bit) * width + x] = paletteOf[colour];
          }
        }
      }
    }
  }
  return pixels;
}

TEST_F(TerminalDeviceTest, PixelsGoAsSixelsWhereTheTerminalSaysItShowsThem) {
  ASSERT_EQ(testing::RunHeadless("shot frame.ppm\n"), 0);
  testing::Shot frame("frame.ppm");
  // Play a sixel terminal: answer the device attributes question with attribute 4.
  auto session = Start({"--terminal=pixels", "--no-mouse"});
  session->Answer(false);
  ASSERT_TRUE(session->WaitUntil(
      [&] { return session->Output().find("\x1b[c") != std::string::npos; }, kShowMs));
  session->Send("\x1b[?62;4;22c");
  ASSERT_TRUE(session->WaitUntil(
      [&] {
        return session->Output().find("\x1b\\", session->Output().find("\x1bP")) !=
               std::string::npos;
      },
      kShowMs));
  const std::string& out = session->Output();
  std::size_t start = out.find('q', out.find("\x1bP")) + 1;
  std::string sixels = out.substr(start, out.find("\x1b\\", start) - start);
  std::vector<int> pixels = DecodeSixels(sixels, kScreenWidth, kScreenHeight);
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The clock is the headless run's, not the terminal's.
      bool clock = y >= 16 && y < 48;
      if (!clock && pixels[y * kScreenWidth + x] != frame.Pixel(x, y).Index()) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  kill(session->Pid(), SIGTERM);
  EXPECT_EQ(session->WaitForExit(kShowMs), 0);
}

// One image sent with kitty graphics commands (ESC _ G keys [; base64] ESC \): the first
// command's keys and the pixels of its chunks, up to the one that says no more follow (m=0,
// or no m at all).
struct KittyImage {
  std::string keys;
  std::vector<std::uint8_t> pixels;
};

// Where the first image whose commands start at `from` or later ends, once the output holds
// the whole of it; npos while its last chunk is still to come. Reads only the keys, so that
// waiting on it stays cheap.
std::size_t KittyImageEnd(const std::string& out, std::size_t from) {
  for (std::size_t at = from; (at = out.find("\x1b_G", at)) != std::string::npos;) {
    std::size_t end = out.find("\x1b\\", at);
    if (end == std::string::npos) return std::string::npos;  // a chunk still arriving
    std::size_t keysEnd = std::min(out.find(';', at), end);
    if (("," + out.substr(at + 3, keysEnd - at - 3) + ",").find(",m=1,") == std::string::npos) {
      return end + 2;
    }
    at = end;
  }
  return std::string::npos;
}

// The image of the commands from `from` to `end` (KittyImageEnd).
KittyImage KittyImageOf(const std::string& out, std::size_t from, std::size_t end) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  KittyImage image;
  bool first = true;
  for (std::size_t at = from; (at = out.find("\x1b_G", at)) < end;) {
    std::size_t close = out.find("\x1b\\", at);
    std::string command = out.substr(at + 3, close - at - 3);
    at = close;
    std::size_t semicolon = command.find(';');
    if (first) image.keys = command.substr(0, semicolon);
    first = false;
    if (semicolon == std::string::npos) continue;
    int bits = 0, value = 0;
    for (char c : command.substr(semicolon + 1)) {
      std::size_t digit = kAlphabet.find(c);
      if (digit == std::string::npos) continue;  // padding
      value = (value << 6 | static_cast<int>(digit)) & 0xFFFFFF;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        image.pixels.push_back(static_cast<std::uint8_t>(value >> bits));
      }
    }
  }
  return image;
}

TEST_F(TerminalDeviceTest, PixelsGoAsKittyImagesWhereTheTerminalAcknowledgesTheQuery) {
  ASSERT_EQ(testing::RunHeadless("shot frame.ppm\n"), 0);
  testing::Shot frame("frame.ppm");
  auto session = Start({"--terminal=pixels", "--no-mouse"});
  session->Answer(false);
  ASSERT_TRUE(session->WaitUntil(
      [&] { return session->Output().find("\x1b[c") != std::string::npos; }, kShowMs));
  session->Send("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  // The whole first frame, after the program's own question (a kitty command too); what the
  // program sends after it (a band of rows the clock changed) is not part of it.
  const std::size_t query = session->Output().find("\x1b[c");
  std::size_t end = std::string::npos;
  ASSERT_TRUE(session->WaitUntil(
      [&] { return (end = KittyImageEnd(session->Output(), query)) != std::string::npos; },
      kShowMs));
  const KittyImage image = KittyImageOf(session->Output(), query, end);
  const int channels = image.keys.find("f=32") != std::string::npos ? 4 : 3;
  const std::vector<std::uint8_t>& pixels = image.pixels;
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kScreenWidth * kScreenHeight * channels))
      << image.keys;
  int wrong = 0;
  for (int y = 48; y < kScreenHeight; ++y) {  // below the clock
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t* p = &pixels[(y * kScreenWidth + x) * channels];
      const Rgb& want = kPalette[frame.Pixel(x, y).Index()];
      if (p[0] != want.r || p[1] != want.g || p[2] != want.b) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  kill(session->Pid(), SIGTERM);
  EXPECT_EQ(session->WaitForExit(kShowMs), 0);
}

TEST_F(TerminalDeviceTest, PixelsAskedOfATerminalWithoutImagesFallBackToCharacters) {
  // libvterm answers the attributes question without sixel and ignores the kitty query.
  auto session = Start({"--terminal=pixels"});
  EXPECT_TRUE(session->WaitUntil([&] { return MainScreenShown(*session); }, kShowMs));
  session->Key("Esc");
  EXPECT_EQ(session->WaitForExit(kShowMs), 0);
  EXPECT_NE(session->Output().find("shows no images"), std::string::npos);
}

}  // namespace
}  // namespace bluefern
