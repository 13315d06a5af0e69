// SIGINT, SIGTERM and SIGHUP sent to the real program at several moments of every way it
// runs (headless at a wait point and in a sort, --dial holding the line, --import, --export
// to a file and to a reader that stopped reading): it ends with status 0, leaves no scratch
// file, and the phone book is the one from before or the one after.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_support.h"
#include "reliability_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::Image;
using testing::ScratchDirectory;

// Longer than any run here takes; a program still running then has hung.
constexpr int kHangMs = 20'000;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A wait point that lasts: a day of script time passes in 5 ms steps.
const char* kLongWait = "wait 86400000\n";

std::string CsvOf(int rows) {
  std::string text = "FirstName,LastName,Phone\n";
  for (int n = 1; n <= rows; ++n) {
    text += "Given" + std::to_string(n) + ",Family" + std::to_string(n) + ",555-" +
            std::to_string(n) + "\n";
  }
  return text;
}

struct Scenario {
  const char* name;
  Image before;                   // VEDIROZ.DAT before the run
  std::vector<std::string> args;  // after the program's name
  std::string script;             // for spawned-script.txt, when the arguments name it
  // Besides the image before and the run's own final one, what the phone book may hold.
  std::vector<Image> alsoAllowed;
  // Moments after the program is running (its lock is there) to send the signal, in ms.
  std::vector<int> momentsMs;
  // Without a signal the run ends by itself; otherwise it waits until one comes.
  bool endsByItself = false;
};

std::vector<Scenario> Scenarios() {
  const std::string book = testing::Book(300);
  // A tail past the whole records: the shortening at the end rewrites the phone book.
  const std::string untidy = book + std::string(100, 'x');
  const std::vector<std::string> headless = {"--headless", "--script", "spawned-script.txt",
                                             "--clock", "2024-03-05 21:41:07"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = headless;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  return {
      {"HeadlessAtAWaitPoint", untidy, headless, kLongWait, {book}, {0, 50, 300}},
      // On Last Name, then a long wait: the signal meets the sort or the wait after it.
      {"HeadlessSort",
       testing::Book(10000),
       headless,
       std::string("key s\nkey Down\nkey Enter\n") + kLongWait,
       {},
       {0, 20, 100, 400}},
      {"Import", book, {"--import", "in.csv"}, "", {}, {0, 20, 80, 200}, true},
      {"ExportToAFile", book, {"--export", "out.csv"}, "", {}, {0, 10, 40}, true},
      {"PrintingToAFifoThatNobodyReads",
       book,
       with({"--lpt1", "fifo", "--lpt1-timeout", "60"}),
       "key q\nkey p\nkey Tab\n",
       {},
       {300}},
      {"PrintingToACommandThatNeverReads",
       book,
       with({"--lpt1", "|echo $$ > command.pid; exec sleep 300", "--lpt1-timeout", "60"}),
       "key q\nkey p\nkey Tab\n",
       {},
       {300}},
  };
}

// A print command that wrote its process group's number has no process left in that group.
void ExpectCommandGone() {
  std::ifstream in("command.pid");
  int group = 0;
  if (!(in >> group)) return;
  // Killed, they may wait a moment for init to reap them.
  for (int i = 0; i < 500 && ::kill(-group, 0) == 0; ++i) ::usleep(10'000);
  EXPECT_NE(::kill(-group, 0), 0) << "the print command's processes are still running";
  fs::remove("command.pid");
}

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class StopSignalTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(StopSignalTest, EndsWithStatusZeroAndLeavesWholeFiles) {
  const Scenario& scenario = GetParam();
  ScratchDirectory dir;
  testing::WriteText("spawned-script.txt", scenario.script);
  testing::WriteText("in.csv", CsvOf(20000));
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);

  // The run to its end, for its final image; the long waits are cut short by a signal.
  testing::PutImage(scenario.before);
  int pid = testing::SpawnBinary(scenario.args);
  ASSERT_TRUE(testing::AwaitFile("VEDIROZ.DAT.lock", kHangMs));
  if (!scenario.endsByItself) {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ::kill(pid, SIGTERM);
  }
  ASSERT_EQ(testing::WaitForProgramWithin(pid, kHangMs), 0) << testing::SpawnedErrors();
  std::vector<Image> allowed = scenario.alsoAllowed;
  allowed.push_back(scenario.before);
  allowed.push_back(testing::TakeImage());

  for (int signal : kStopSignals) {
    for (int moment : scenario.momentsMs) {
      SCOPED_TRACE(::testing::Message() << strsignal(signal) << " after " << moment << " ms");
      testing::PutImage(scenario.before);
      fs::remove("VEDIROZ.DAT.lock");
      fs::remove("out.csv");
      pid = testing::SpawnBinary(scenario.args);
      ASSERT_TRUE(testing::AwaitFile("VEDIROZ.DAT.lock", kHangMs));
      std::this_thread::sleep_for(std::chrono::milliseconds(moment));
      ::kill(pid, signal);
      EXPECT_EQ(testing::WaitForProgramWithin(pid, kHangMs), 0) << testing::SpawnedErrors();
      EXPECT_TRUE(testing::OneOf(testing::TakeImage(), allowed))
          << testing::Describe(testing::TakeImage()).substr(0, 200);
      EXPECT_FALSE(fs::exists("temp.tmp"));
      EXPECT_FALSE(fs::exists("bluefern-export.tmp"));
      ExpectCommandGone();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RunModes, StopSignalTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

// A reader that stopped reading: the export waits for it, and a stop signal ends the wait.
TEST(StopSignalExportTest, AStalledStandardOutputEndsTheExportWithStatusZero) {
  for (int signal : kStopSignals) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDirectory dir;
    testing::PutImage(testing::Book(3000));  // more CSV than a pipe holds
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    testing::SpawnOptions options;
    options.outputFd = ends[1];
    int pid = testing::SpawnBinary({"--export", "-"}, options);
    ::close(ends[1]);
    ASSERT_TRUE(testing::AwaitFile("VEDIROZ.DAT.lock", kHangMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, signal);
    EXPECT_EQ(testing::WaitForProgramWithin(pid, kHangMs), 0);
    ::close(ends[0]);
    EXPECT_NE(testing::SpawnedErrors().find(std::string("stopped by SIG") + sigabbrev_np(signal)),
              std::string::npos)
        << testing::SpawnedErrors();
    EXPECT_EQ(testing::TakeImage(), testing::Book(3000));
  }
}

// A print job under way when the signal comes is finished, not cut off: the match browser's
// Print, then a wait; on the way out the spooler, which hands the job on only a moment after
// its input has ended, gets the rest of the run and that moment.
TEST(StopSignalPrintTest, AJobUnderWayIsHandedOnWhole) {
  for (int signal : kStopSignals) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDirectory dir;
    testing::PutImage(testing::Book(3));
    testing::WriteText("spawned-script.txt",
                       std::string("key q\nkey s\ntype First2\nkey Tab\nkey p\n") + kLongWait);
    int pid = testing::SpawnBinary({"--headless", "--script", "spawned-script.txt", "--lpt1",
                                    "|cat > taken.txt; sleep 0.3; mv taken.txt job.txt"});
    ASSERT_TRUE(testing::AwaitFile("VEDIROZ.DAT.lock", kHangMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, signal);
    EXPECT_EQ(testing::WaitForProgramWithin(pid, kHangMs), 0) << testing::SpawnedErrors();
    std::vector<std::uint8_t> job = testing::ReadBytes("job.txt");
    EXPECT_NE(std::string(job.begin(), job.end()).find("First2\r\n"), std::string::npos)
        << "the printed entry was lost";
  }
}

// --dial holds the line until a key: a stop signal hangs up (the reset command) and ends it.
TEST(StopSignalDialTest, HangsUpAndEndsWithStatusZero) {
  for (int signal : kStopSignals) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDirectory dir;
    testing::PseudoTerminal modem;
    testing::WriteText("spawned-script.txt", kLongWait);
    int pid = testing::SpawnBinary({"--headless", "--script", "spawned-script.txt", "--com1",
                                    modem.SlavePath(), "--dial", "555-0100"});
    // The dial command has gone out: the program is waiting for the key.
    std::string sent;
    for (int i = 0; i < 100 && sent.find('\r') == std::string::npos; ++i) {
      sent += modem.Received(50);
    }
    ASSERT_EQ(sent, "ATDT555-0100;H2M0\r");
    ::kill(pid, signal);
    EXPECT_EQ(testing::WaitForProgramWithin(pid, kHangMs), 0) << testing::SpawnedErrors();
    EXPECT_EQ(modem.Received(), "ATZ\r");
  }
}

// A signal ignored when the program starts (nohup's SIGHUP) stays ignored.
TEST(StopSignalIgnoredTest, AnIgnoredHangUpDoesNotEndTheProgram) {
  ScratchDirectory dir;
  testing::WriteText("spawned-script.txt", kLongWait);
  testing::SpawnOptions options;
  options.ignoredSignals = {SIGHUP};
  int pid = testing::SpawnBinary({"--headless", "--script", "spawned-script.txt"}, options);
  ASSERT_TRUE(testing::AwaitFile("VEDIROZ.DAT.lock", kHangMs));
  ::kill(pid, SIGHUP);
  EXPECT_EQ(testing::WaitForProgramWithin(pid, 500), -1) << "ended by an ignored SIGHUP";
}

}  // namespace
}  // namespace bluefern
