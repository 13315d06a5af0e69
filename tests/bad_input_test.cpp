// Input the program does not expect, each with its one defined result: phone books that are
// no file, cannot be read, or end in part of a record; modem settings, serial devices and
// printer targets that cannot be used; script lines and options that make no sense.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pty_support.h"
#include "reliability_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::Book;
using testing::Image;
using testing::RunHeadless;
using testing::ScratchDirectory;

struct BadBook {
  const char* name;
  std::function<void()> make;
  int status;          // exit status of a run that looks at the list and leaves with Esc
  Image after;         // the phone book afterwards (nothing: no regular file)
  int shown = 0;       // entries the list shows (0: the main screen never came up)
  bool asRoot = true;  // root reads and writes every file, so the case does not apply
};

void PrintTo(const BadBook& c, std::ostream* out) { *out << c.name; }

std::string Tail(int bytes) { return std::string(static_cast<std::size_t>(bytes), 'x'); }

std::vector<BadBook> BadBooks() {
  const std::string sample = testing::SampleImage();
  auto write = [](std::string bytes) {
    return [bytes] { testing::WriteText("VEDIROZ.DAT", bytes); };
  };
  return {
      {"Directory", [] { fs::create_directory("VEDIROZ.DAT"); }, 1, std::nullopt},
      {"Unreadable",
       [] {
         testing::WriteText("VEDIROZ.DAT", Book(2));
         ::chmod("VEDIROZ.DAT", 0);
       },
       1, Book(2), 0, false},
      {"ZeroBytes", write(""), 0, sample, 1},
      {"OneByte", write("x"), 0, sample, 1},
      // Half a record counts when it rounds to an even count: three whole and a half make
      // four, kept as they are; two and a half make two, and Esc cuts the half away.
      {"HalfRecordAfterOdd", write(Book(3) + Tail(136)), 0, Book(3) + Tail(136), 4},
      {"HalfRecordAfterEven", write(Book(2) + Tail(136)), 0, Book(2), 2},
      {"MoreThanHalfARecord", write(Book(2) + Tail(137)), 0, Book(2) + Tail(137), 3},
      {"LessThanHalfARecord", write(Book(2) + Tail(135)), 0, Book(2), 2},
  };
}

class BadPhoneBookTest : public ::testing::TestWithParam<BadBook> {};

TEST_P(BadPhoneBookTest, HasItsDefinedResult) {
  const BadBook& c = GetParam();
  if (!c.asRoot && ::geteuid() == 0) GTEST_SKIP() << "root reads and writes every file";
  ScratchDirectory dir;
  c.make();
  ::testing::internal::CaptureStderr();
  int status = RunHeadless("shot s.ppm\nkey Esc\n");
  std::string errors = ::testing::internal::GetCapturedStderr();
  ::chmod("VEDIROZ.DAT", 0644);
  EXPECT_EQ(status, c.status) << errors;
  EXPECT_EQ(testing::TakeImage(), c.after) << testing::Describe(testing::TakeImage());
  EXPECT_FALSE(fs::exists("temp.tmp"));
  if (c.shown == 0) {
    // Ended with the reason, after the restarts that might have helped.
    EXPECT_NE(errors.find("VEDIROZ.DAT"), std::string::npos) << errors;
    EXPECT_NE(errors.find("stopping"), std::string::npos) << errors;
    return;
  }
  testing::Shot shot("s.ppm");
  // The bottom-of-file row, selected, right below the last entry shown.
  EXPECT_EQ(shot.TextAtCell(7 + c.shown, 29, 7, kBlack), "(bottom");
}

INSTANTIATE_TEST_SUITE_P(Files, BadPhoneBookTest, ::testing::ValuesIn(BadBooks()),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadRun {
  const char* name;
  std::string script;
  std::vector<std::string> args;
  std::string said;  // what standard error names
};

void PrintTo(const BadRun& c, std::ostream* out) { *out << c.name; }

class BadCommandLineTest : public ::testing::TestWithParam<BadRun> {};

// Every one stops with status 2 before the phone book is touched.
TEST_P(BadCommandLineTest, StopsWithTwoAndSaysWhy) {
  const BadRun& c = GetParam();
  ScratchDirectory dir;
  ::testing::internal::CaptureStderr();
  int status = RunHeadless(c.script, "2024-03-05 21:41:07", c.args);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2) << errors;
  EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists("VEDIROZ.DAT"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLineTest,
    ::testing::Values(BadRun{"UnknownCommand", "key Up\nfrobnicate 3\n", {}, "test-script.txt:2"},
                      BadRun{"KeyWithoutName", "key\n", {}, "test-script.txt:1"},
                      BadRun{"UnknownKey", "# fine\nkey Escape\n", {}, "test-script.txt:2"},
                      BadRun{"ClickOffTheScreen", "click 640 10\n", {}, "test-script.txt:1"},
                      BadRun{"ClickWithLetters", "click a b\n", {}, "test-script.txt:1"},
                      BadRun{"NegativeWait", "wait -5\n", {}, "test-script.txt:1"},
                      BadRun{"ShotWithoutFile", "key Up\n\nshot\n", {}, "test-script.txt:3"},
                      BadRun{"ScaleZero", "", {"--scale", "0"}, "--scale"},
                      BadRun{"ScaleTooLarge", "", {"--scale", "17"}, "--scale"},
                      BadRun{"ScaleHuge", "", {"--scale", "99999999999"}, "--scale"},
                      BadRun{"ScaleMissing", "", {"--scale"}, "--scale"},
                      BadRun{"ClockTooEarly", "", {"--clock", "1979-12-31 23:59:59"}, "--clock"},
                      BadRun{"ClockTooLate", "", {"--clock", "2100-01-01 00:00:00"}, "--clock"},
                      BadRun{"ClockNoMonth", "", {"--clock", "2024-13-01 00:00:00"}, "--clock"},
                      BadRun{"UnknownOption", "", {"--bogus"}, "unknown option"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the whole program does with settings, devices and printer targets it cannot use, on
// a phone book of one entry (its number 555-1). The reading and the ports themselves, the
// missing and the stalled modem, and the spooler that ends at once have their own tests;
// here the dialer, the dialog and the query print meet the rest.
struct BadDevice {
  const char* name;
  std::function<void()> make;  // puts down VMODEM.DAT or whatever else the case needs
  std::string script;
  std::vector<std::string> args;  // "PTY" stands for the modem's pseudo-terminal
  bool restarts;                  // the failure trap rebuilt the main screen
  std::string sent;               // what the modem got
  Image modemAfter;               // VMODEM.DAT afterwards (nothing: no regular file)
  std::string said = "";          // part of what standard error says
};

void PrintTo(const BadDevice& c, std::ostream* out) { *out << c.name; }

std::vector<BadDevice> BadDevices() {
  auto modem = [](std::string text) { return [text] { testing::WriteText("VMODEM.DAT", text); }; };
  const std::string dial = "key Up\nkey D\nkey x\nkey Esc\n";
  const std::string sentDefaults = "ATDT555-1;H2M0\rATZ\r";
  const std::vector<std::string> pty = {"--com1", "PTY"};
  const std::string four = "1\r\n1200\r\nATDT\r\n;H2M0\r\n";
  const std::string binary =
      std::string("1\r\n1200\r\nAT\x01\x1b" "DT\r\n;\0H\r\nATZ\x07\x7f\r\n", 28);
  const std::string print = "key q\nkey p\nkey Tab\nkey q\nkey Esc\n";
  return {
      {"NoLines", modem(""), dial, pty, true, "", "", "0 lines"},
      {"OneLine", modem("1\r\n"), dial, pty, true, "", "1\r\n", "1 lines"},
      {"TwoLines", modem("1\r\n1200\r\n"), dial, pty, true, "", "1\r\n1200\r\n", "2 lines"},
      {"FourLines", modem(four), dial, pty, true, "", four, "4 lines"},
      {"LfOnlyLines", modem("1\n1200\nATDP\n;\nATH\n"), dial, pty, false, "ATDP555-1;\rATH\r",
       "1\n1200\nATDP\n;\nATH\n"},
      {"ValueOf31", modem("1\r\n1200\r\n" + std::string(31, 'T') + "\r\n;\r\nATZ\r\n"), dial, pty,
       true, "", "1\r\n1200\r\n" + std::string(31, 'T') + "\r\n;\r\nATZ\r\n", "31 characters"},
      // Control bytes in the settings never reach the modem: no early CR, no escape.
      {"BinaryBytes", modem(binary), dial, pty, false, "ATDT555-1;H\rATZ\r", binary},
      // A folder is no settings file: the defaults dial, and a save cannot replace it.
      {"DirectoryDials", [] { fs::create_directory("VMODEM.DAT"); }, dial, pty, false, sentDefaults,
       std::nullopt},
      {"DirectorySaved", [] { fs::create_directory("VMODEM.DAT"); }, "key P\nkey Tab\nkey Esc\n",
       pty, true, "", std::nullopt, "VMODEM.DAT"},
      // A plain file named as the modem's device is not written to.
      {"ComNotATerminal",
       [] { testing::WriteText("not-a-tty", "keep"); },
       dial,
       {"--com1", "not-a-tty"},
       true,
       "",
       std::nullopt,
       "not-a-tty"},
      // A target that cannot be opened reads as a printer not ready, so the one entry is
      // skipped; the end of the run says why, and no folder is made for it.
      {"PrinterTargetFails",
       [] {},
       print,
       {"--lpt1", "no-such-folder/out.txt"},
       true,
       "",
       std::nullopt,
       "no-such-folder/out.txt: cannot open"},
      {"SpoolerMissing",
       [] {},
       print,
       {"--lpt1", "|no-such-spooler-anywhere"},
       true,
       "",
       std::nullopt,
       "|no-such-spooler-anywhere"},
  };
}

class BadDeviceTest : public ::testing::TestWithParam<BadDevice> {};

TEST_P(BadDeviceTest, HasItsDefinedResult) {
  const BadDevice& c = GetParam();
  ScratchDirectory dir;
  testing::PseudoTerminal modem;
  testing::WritePhoneBook(1);
  const Image book = testing::TakeImage();
  c.make();
  std::vector<std::string> args = c.args;
  for (std::string& arg : args) {
    if (arg == "PTY") arg = modem.SlavePath();
  }
  ::testing::internal::CaptureStderr();
  int status = RunHeadless(c.script, "2024-03-05 21:41:07", args);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0) << errors;
  EXPECT_EQ(errors.find("restarting") != std::string::npos, c.restarts) << errors;
  EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
  EXPECT_EQ(modem.Received(), c.sent);
  EXPECT_EQ(testing::TakeImage(testing::kModemFile), c.modemAfter);
  EXPECT_EQ(testing::TakeImage(), book);
  EXPECT_FALSE(fs::exists("temp.tmp"));
  EXPECT_FALSE(fs::exists("no-such-folder"));
  if (fs::exists("not-a-tty")) {
    std::vector<std::uint8_t> kept = testing::ReadBytes("not-a-tty");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, BadDeviceTest, ::testing::ValuesIn(BadDevices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bluefern
