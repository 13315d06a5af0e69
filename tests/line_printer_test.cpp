// Line printer 1 on its own: the status conversions and the ready rule as tables, and the
// three kinds of target (a file, a command, a device stood in for by a pseudo-terminal).
#include "platform/line_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/failure.h"
#include "pty_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::PseudoTerminal;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteText;

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string FileText(const std::string& path) {
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

TEST(LinePrinterTest, ReadyRuleIgnoresBusyAndAcknowledgeOnly) {
  struct Case {
    int status;
    bool ready;
    const char* what;
  };
  const Case cases[] = {
      {0x90, true, "selected, not busy"},
      {0x10, true, "busy"},
      {0xD0, true, "acknowledge"},
      {0x50, true, "busy with acknowledge"},
      {0xB0, false, "out of paper"},
      {0x98, false, "I/O error"},
      {0x91, false, "time-out"},
      {0x80, false, "not selected"},
      {0x00, false, "switched off"},
      {0x92, false, "bit 1"},
      {0x94, false, "bit 2"},
      {0xFF, false, "everything"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadyStatus(c.status), c.ready) << Hex(c.status) << " " << c.what;
}

TEST(LinePrinterTest, DeviceStatusConversions) {
  struct Case {
    bool usb;
    int raw;
    bool timedOut;
    int status;
    bool ready;
    const char* what;
  };
  // Parallel: bits 7 (not busy), 5, 4 as they are; 6 (nACK) and 3 (nERROR) inverted.
  // USB: bit 5 paper empty, 4 selected, 3 not error; no busy line, so never busy.
  const Case cases[] = {
      {false, 0xD8, false, 0x90, true, "parallel idle and on line"},
      {false, 0x98, false, 0xD0, true, "parallel acknowledging"},
      {false, 0x58, false, 0x10, true, "parallel busy"},
      {false, 0xD0, false, 0x98, false, "parallel error line low"},
      {false, 0xF8, false, 0xB0, false, "parallel out of paper"},
      {false, 0xC8, false, 0x80, false, "parallel not selected"},
      {false, 0xDF, false, 0x90, true, "parallel unused low bits dropped"},
      {false, 0xD8, true, 0x91, false, "parallel timed out"},
      {false, 0x00, false, 0x48, false, "parallel all lines low"},
      {true, 0x18, false, 0x90, true, "usb selected, no error"},
      {true, 0x10, false, 0x98, false, "usb error"},
      {true, 0x38, false, 0xB0, false, "usb paper empty"},
      {true, 0x08, false, 0x80, false, "usb not selected"},
      {true, 0xC7, false, 0x88, false, "usb bits outside 3 to 5 dropped"},
      {true, 0x18, true, 0x91, false, "usb timed out"},
  };
  for (const Case& c : cases) {
    int status =
        c.usb ? UsbPrinterStatus(c.raw, c.timedOut) : ParallelPortStatus(c.raw, c.timedOut);
    EXPECT_EQ(Hex(status), Hex(c.status)) << c.what << " raw " << Hex(c.raw);
    EXPECT_EQ(ReadyStatus(status), c.ready) << c.what;
  }
}

TEST(LinePrinterTest, StatusBytesOnTheCommandLine) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {{"0x90", 0x90},      {"0X1f", 0x1F},          {"144", 144},
                        {"0xFF", 0xFF},      {"0x100", std::nullopt}, {"256", std::nullopt},
                        {"", std::nullopt},  {"0x", std::nullopt},    {"0xg0", std::nullopt},
                        {"-1", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseStatusByte(c.text), c.value) << c.text;
}

TEST(LinePrinterTest, FileGetsLinesAppendedAndNoReadyTestBytes) {
  ScratchDirectory dir;
  WriteText("out.txt", "before\r\n");
  {
    LinePrinter printer("out.txt");
    EXPECT_EQ(printer.TargetKind(), LinePrinter::Kind::kFile);
    EXPECT_EQ(printer.SendCharacter(' '), 0x90);
    EXPECT_EQ(printer.SendCharacter(8), 0x90);
    printer.WriteLine("one");
    printer.WriteLine("");
    printer.Close();
    printer.WriteLine("two");  // a second run appends as well
  }
  EXPECT_EQ(FileText("out.txt"), "before\r\none\r\n\r\ntwo\r\n");
}

TEST(LinePrinterTest, FileThatCannotBeOpenedIsNotReadyAndFailsLines) {
  ScratchDirectory dir;
  LinePrinter printer("no-such-folder/out.txt");
  EXPECT_FALSE(ReadyStatus(printer.SendCharacter(' ')));
  try {
    printer.WriteLine("x");
    FAIL() << "no failure";
  } catch (const PlatformFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("no-such-folder/out.txt"), std::string::npos);
  }
}

TEST(LinePrinterTest, ForcedStatusIsReportedAndNotReadyFailsEveryLine) {
  ScratchDirectory dir;
  LinePrinter ready("out.txt", 0x10);
  EXPECT_EQ(ready.SendCharacter(' '), 0x10);
  ready.WriteLine("busy but ready");
  ready.Close();
  EXPECT_EQ(FileText("out.txt"), "busy but ready\r\n");

  LinePrinter off("off.txt", 0x30);
  EXPECT_EQ(off.SendCharacter(' '), 0x30);
  EXPECT_THROW(off.WriteLine("lost"), PlatformFailure);
  EXPECT_THROW(off.WriteLine(""), PlatformFailure);
  off.Close();
  EXPECT_FALSE(std::ifstream("off.txt").good());
}

TEST(LinePrinterTest, CommandTakesOneRunAsOneStream) {
  ScratchDirectory dir;
  LinePrinter printer("|{ echo START; cat; } >> job.txt");
  EXPECT_EQ(printer.TargetKind(), LinePrinter::Kind::kCommand);
  EXPECT_EQ(printer.SendCharacter(' '), 0x90);
  printer.WriteLine("a");
  printer.WriteLine("b");
  printer.Close();
  printer.WriteLine("c");
  printer.Close();
  EXPECT_EQ(FileText("job.txt"), "START\na\r\nb\r\nSTART\nc\r\n");
}

TEST(LinePrinterTest, CommandThatEndsEarlyOrFailsIsAFailure) {
  ScratchDirectory dir;
  const char* commands[] = {"|exit 0", "|exit 3", "|kill -9 $$"};
  for (const char* command : commands) {
    LinePrinter printer(command);
    bool failed = false;
    try {
      // More than a pipe holds: the writes themselves meet the ended command.
      for (int i = 0; i < 3000; ++i) printer.WriteLine(std::string(70, 'x'));
      printer.Close();
    } catch (const PlatformFailure& failure) {
      failed = true;
      EXPECT_NE(std::string(failure.what()).find(command), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(failed) << command;
    printer.CloseQuietly();
  }
  // A command that fails after reading everything is a failure too.
  LinePrinter failing("|cat >/dev/null; exit 5");
  failing.WriteLine("x");
  EXPECT_THROW(failing.Close(), PlatformFailure);
}

// A pseudo-terminal's slave is a character device without a printer status: it stands in
// for a printer device that takes what it is sent.
void MakeRaw(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  ::close(fd);
}

TEST(LinePrinterTest, DeviceGetsTheReadyTestBytesAndTheLines) {
  PseudoTerminal pty;
  MakeRaw(pty.SlavePath());
  LinePrinter printer(pty.SlavePath());
  EXPECT_EQ(printer.TargetKind(), LinePrinter::Kind::kParallelDevice);
  EXPECT_EQ(printer.SendCharacter(' '), 0x90);
  EXPECT_EQ(printer.SendCharacter(8), 0x90);
  printer.WriteLine("AB");
  printer.Close();
  EXPECT_EQ(pty.Received(), " \bAB\r\n");
}

TEST(LinePrinterTest, DeviceThatTakesNothingTimesOutInsteadOfHanging) {
  PseudoTerminal pty;
  pty.Stall();  // the line stopped: nothing written gets through
  LinePrinter printer(pty.SlavePath(), std::nullopt, 100);
  bool failed = false;
  for (int i = 0; i < 2000 && !failed; ++i) {
    try {
      printer.WriteLine(std::string(1000, 'x'));
    } catch (const PlatformFailure& failure) {
      failed = true;
      EXPECT_NE(std::string(failure.what()).find(pty.SlavePath()), std::string::npos);
    }
  }
  EXPECT_TRUE(failed);
  int status = printer.SendCharacter(' ');
  EXPECT_EQ(status & 0x01, 0x01) << Hex(status);
  EXPECT_FALSE(ReadyStatus(status));
}

TEST(LinePrinterTest, KnowsWhenItWouldAppendToAGivenFile) {
  ScratchDirectory dir;
  WriteText("VEDIROZ.DAT", "x");
  std::filesystem::create_directory("sub");
  std::filesystem::create_symlink("../VEDIROZ.DAT", "sub/link");
  struct Case {
    const char* target;
    const char* path;
    bool same;
  };
  const Case cases[] = {
      {"VEDIROZ.DAT", "VEDIROZ.DAT", true},       {"./VEDIROZ.DAT", "VEDIROZ.DAT", true},
      {"sub/link", "VEDIROZ.DAT", true},          {"sub/../VEDIROZ.DAT", "VEDIROZ.DAT", true},
      {"./VMODEM.DAT", "VMODEM.DAT", true},       {"LPT1.TXT", "VEDIROZ.DAT", false},
      {"|cat VEDIROZ.DAT", "VEDIROZ.DAT", false}, {"LPT1.TXT", "VMODEM.DAT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinePrinter(c.target).WritesTo(c.path), c.same) << c.target << " " << c.path;
  }
}

TEST(LinePrinterTest, TargetsAreTakenForTheKindTheyName) {
  EXPECT_EQ(LinePrinter("/dev/usb/lp0").TargetKind(), LinePrinter::Kind::kUsbDevice);
  EXPECT_EQ(LinePrinter("/dev/lp0").TargetKind(), LinePrinter::Kind::kParallelDevice);
  EXPECT_EQ(LinePrinter("LPT1.TXT").TargetKind(), LinePrinter::Kind::kFile);
  // A file in the memory file system under /dev is a file, not a printer port.
  if (std::filesystem::is_directory("/dev/shm")) {
    std::string shm = "/dev/shm/bluefern-lpt1-XXXXXX";
    int fd = mkstemp(shm.data());
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(LinePrinter(shm).TargetKind(), LinePrinter::Kind::kFile);
    std::filesystem::remove(shm);
  }
}

}  // namespace
}  // namespace bluefern
