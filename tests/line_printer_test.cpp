// Line printer 1 on its own: the status conversions and the ready rule as tables, the three
// kinds of target (a file, a command, a device stood in for by a pseudo-terminal), and the
// targets that would hang it or spoil a file: a FIFO nobody reads, a planted link, one of the
// program's own files, a command that never takes its output.
#include "platform/devices/line_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/failure.h"
#include "platform/files/files.h"
#include "platform/files/own_files.h"
#include "pty_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::PrinterAt;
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
    LinePrinter printer(PrinterAt("out.txt"));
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
  LinePrinter printer(PrinterAt("no-such-folder/out.txt"));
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
  LinePrinter ready(PrinterAt("out.txt", 0x10));
  EXPECT_EQ(ready.SendCharacter(' '), 0x10);
  ready.WriteLine("busy but ready");
  ready.Close();
  EXPECT_EQ(FileText("out.txt"), "busy but ready\r\n");

  LinePrinter off(PrinterAt("off.txt", 0x30));
  EXPECT_EQ(off.SendCharacter(' '), 0x30);
  EXPECT_THROW(off.WriteLine("lost"), PlatformFailure);
  EXPECT_THROW(off.WriteLine(""), PlatformFailure);
  off.Close();
  EXPECT_FALSE(std::ifstream("off.txt").good());
}

TEST(LinePrinterTest, CommandTakesOneRunAsOneStream) {
  ScratchDirectory dir;
  LinePrinter printer(PrinterAt("|{ echo START; cat; } >> job.txt"));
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
    LinePrinter printer(PrinterAt(command));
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
  LinePrinter failing(PrinterAt("|cat >/dev/null; exit 5"));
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
  LinePrinter printer(PrinterAt(pty.SlavePath()));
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
  LinePrinter printer(PrinterAt(pty.SlavePath(), std::nullopt, 100));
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

// The failure message of a line, "" when the line was taken.
std::string LineFailure(LinePrinter& printer, const std::string& line = "x") {
  try {
    printer.WriteLine(line);
    return "";
  } catch (const PlatformFailure& failure) {
    return failure.what();
  }
}

// The list's ready test only reads a status, so a target it could not open skips every entry
// without a word; the end of the run must say why nothing was printed, once.
TEST(LinePrinterTest, AFailureOnlyTheReadyTestMetIsReportedWhenTheRunEnds) {
  ScratchDirectory dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  struct Case {
    const char* target;
    const char* says;
  };
  const Case cases[] = {
      {"no-such-folder/list.txt", "no-such-folder/list.txt: cannot open"},
      {"fifo", "fifo is a FIFO that no program read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    LinePrinter printer(PrinterAt(c.target, std::nullopt, 50));
    for (int entry = 0; entry < 3; ++entry) EXPECT_FALSE(ReadyStatus(printer.SendCharacter(' ')));
    try {
      printer.Close();
      ADD_FAILURE() << "the run that printed nothing ended as if it had printed";
    } catch (const PlatformFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.says), std::string::npos) << failure.what();
    }
    EXPECT_NO_THROW(printer.Close());
    // A failure that a line has reported already is not reported again at the end.
    EXPECT_NE(LineFailure(printer), "");
    EXPECT_NO_THROW(printer.Close());
  }
}

TEST(LinePrinterTest, FifoWithoutAReaderTimesOutAndTheRunStaysFailed) {
  ScratchDirectory dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  LinePrinter printer(PrinterAt("fifo", std::nullopt, 100));
  int status = printer.SendCharacter(' ');
  EXPECT_FALSE(ReadyStatus(status)) << Hex(status);
  EXPECT_EQ(status & 0x01, 0x01) << Hex(status);
  // A reader comes now, but the run has failed: it is not waited for or opened again.
  int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(ReadyStatus(printer.SendCharacter(' ')));
  EXPECT_NE(LineFailure(printer).find("fifo"), std::string::npos);
  printer.Close();
  // The next run finds the reader.
  EXPECT_EQ(LineFailure(printer, "next"), "");
  printer.Close();
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 6);
  EXPECT_EQ(std::string(got), "next\r\n");
  ::close(reader);
}

TEST(LinePrinterTest, OnlyANamedTargetIsFollowedThroughALink) {
  for (bool named : {false, true}) {
    ScratchDirectory dir;
    WriteText("other.txt", "theirs\n");
    std::filesystem::create_symlink("other.txt", "LPT1.TXT");
    PrinterChoice choice = PrinterAt("LPT1.TXT");
    choice.named = named;
    LinePrinter printer(choice);
    EXPECT_EQ(ReadyStatus(printer.SendCharacter(' ')), named);
    std::string failure = LineFailure(printer, "mine");
    printer.Close();
    if (named) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(FileText("other.txt"), "theirs\nmine\r\n");
    } else {
      EXPECT_NE(failure.find("LPT1.TXT is a symbolic link"), std::string::npos) << failure;
      EXPECT_EQ(FileText("other.txt"), "theirs\n");
    }
  }
}

TEST(LinePrinterTest, NoOutputLandsOnTheProgramsOwnFiles) {
  ScratchDirectory dir;
  WriteText("VEDIROZ.DAT", "entries");
  std::filesystem::create_directory("sub");
  std::filesystem::create_symlink("../VEDIROZ.DAT", "sub/link");
  std::filesystem::create_hard_link("VEDIROZ.DAT", "hard");
  std::filesystem::create_hard_link("VEDIROZ.DAT", "LPT1.TXT");
  std::filesystem::create_symlink("temp.tmp", "dangling");
  Files files;
  OwnFiles own(files, [] {
    return std::vector<OwnFile>{{"VEDIROZ.DAT", "the phone book"},
                                {"temp.tmp", "the scratch file"}};
  });
  struct Case {
    const char* target;
    bool named;
    const char* role;  // nothing: the target is no file of the program's
  };
  const Case cases[] = {
      {"VEDIROZ.DAT", true, "the phone book"},
      {"./VEDIROZ.DAT", true, "the phone book"},
      {"sub/../VEDIROZ.DAT", true, "the phone book"},
      {"sub/link", true, "the phone book"},
      {"hard", true, "the phone book"},
      {"LPT1.TXT", false, "the phone book"},
      {"dangling", true, "the scratch file"},
      {"./temp.tmp", true, "the scratch file"},
      {"out.txt", true, nullptr},
  };
  for (const Case& c : cases) {
    PrinterChoice choice = PrinterAt(c.target);
    choice.named = c.named;
    LinePrinter printer(choice, &own);
    EXPECT_EQ(ReadyStatus(printer.SendCharacter(' ')), c.role == nullptr) << c.target;
    std::string failure = LineFailure(printer);
    printer.Close();
    if (c.role) {
      EXPECT_NE(failure.find(std::string("is ") + c.role), std::string::npos)
          << c.target << ": " << failure;
      EXPECT_THROW(printer.CheckTarget(), PlatformFailure) << c.target;
    } else {
      EXPECT_EQ(failure, "") << c.target;
      EXPECT_NO_THROW(printer.CheckTarget());
    }
  }
  EXPECT_EQ(FileText("VEDIROZ.DAT"), "entries");
  EXPECT_FALSE(std::filesystem::exists("temp.tmp"));
  EXPECT_EQ(FileText("out.txt"), "x\r\n");
}

// The process group a command's shell wrote into pid.txt has no process left in it (once
// init has reaped the killed ones that the shell left behind).
bool GroupGone() {
  std::ifstream in("pid.txt");
  int group = 0;
  if (!(in >> group)) return false;
  for (int i = 0; i < 500 && ::kill(-group, 0) == 0; ++i) ::usleep(10'000);
  return ::kill(-group, 0) != 0 && errno == ESRCH;
}

TEST(LinePrinterTest, CommandThatNeverFinishesIsEndedWithItsWholeGroup) {
  struct Case {
    const char* command;
    const char* says;
  };
  const Case cases[] = {
      {"|echo $$ > pid.txt; exec sleep 300", "took nothing"},  // never reads
      {"|echo $$ > pid.txt; yes; true", "took nothing"},       // never reads or ends
      {"|echo $$ > pid.txt; cat | sleep 300", "did not end"},  // reads, never ends
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    LinePrinter printer(PrinterAt(c.command, std::nullopt, 200));
    printer.WriteLine("a line");
    try {
      printer.Close();
      ADD_FAILURE() << c.command << ": no failure";
    } catch (const PlatformFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.says), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(GroupGone()) << c.command;
  }
}

TEST(LinePrinterTest, AfterAStallTheRunIsGivenUpWithoutAnotherWait) {
  ScratchDirectory dir;
  // It starts reading only after three timeouts would have passed: by then the run must long
  // be given up, its command ended before it read a byte.
  LinePrinter printer(PrinterAt("|echo $$ > pid.txt; sleep 1; cat > got.txt", std::nullopt, 300));
  std::string failure;
  for (int i = 0; i < 5000 && failure.empty(); ++i)
    failure = LineFailure(printer, std::string(70, 'x'));
  EXPECT_NE(failure.find("took nothing for 0.3 s"), std::string::npos) << failure;
  EXPECT_NO_THROW(printer.Close());  // the failure was told once, where it happened
  EXPECT_TRUE(GroupGone());
  EXPECT_FALSE(std::filesystem::exists("got.txt"));
}

TEST(LinePrinterTest, CommandsOwnOutputGoesNowhere) {
  ScratchDirectory dir;
  // In a pipeline, so that the shell's own output is read, not a redirection's.
  LinePrinter printer(PrinterAt("|readlink /proc/$$/fd/1 | cat > where.txt; cat > /dev/null"));
  printer.WriteLine("x");
  printer.Close();
  EXPECT_EQ(FileText("where.txt"), "/dev/null\n");
}

TEST(LinePrinterTest, TimeoutsOnTheCommandLine) {
  struct Case {
    const char* text;
    std::optional<int> ms;
  };
  const Case cases[] = {{"20", 20'000},
                        {"0.25", 250},
                        {"0.001", 1},
                        {"3600", 3'600'000},
                        {"3600.001", std::nullopt},
                        {"0", std::nullopt},
                        {"1.", std::nullopt},
                        {".5", std::nullopt},
                        {"0.0001", std::nullopt},
                        {"-1", std::nullopt},
                        {"", std::nullopt},
                        {"1e3", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseTimeoutSeconds(c.text), c.ms) << c.text;
}

TEST(LinePrinterTest, TargetsAreTakenForTheKindTheyName) {
  EXPECT_EQ(LinePrinter(PrinterAt("/dev/usb/lp0")).TargetKind(), LinePrinter::Kind::kUsbDevice);
  EXPECT_EQ(LinePrinter(PrinterAt("/dev/lp0")).TargetKind(), LinePrinter::Kind::kParallelDevice);
  EXPECT_EQ(LinePrinter(PrinterAt("LPT1.TXT")).TargetKind(), LinePrinter::Kind::kFile);
  // A file in the memory file system under /dev is a file, not a printer port.
  if (std::filesystem::is_directory("/dev/shm")) {
    std::string shm = "/dev/shm/bluefern-lpt1-XXXXXX";
    int fd = mkstemp(shm.data());
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(LinePrinter(PrinterAt(shm)).TargetKind(), LinePrinter::Kind::kFile);
    std::filesystem::remove(shm);
  }
}

}  // namespace
}  // namespace bluefern
