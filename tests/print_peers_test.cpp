// Printer targets that never take the output, through the real program: a FIFO nobody reads
// (named with --lpt1, or planted as LPT1.TXT), a command that never reads, one that never
// ends. Each is a failure after one timeout, named on standard error; no process of the
// command is left, and nothing it writes reaches the program's own standard output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reliability_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

constexpr int kHangMs = 20'000;

// Whether the process group the command's shell wrote into pid.txt is gone, once init has
// reaped what was killed.
bool GroupGone() {
  std::ifstream in("D/pid.txt");
  int group = 0;
  if (!(in >> group)) return true;  // the command never started (a FIFO target)
  for (int i = 0; i < 500 && ::kill(-group, 0) == 0; ++i) ::usleep(10'000);
  return ::kill(-group, 0) != 0 && errno == ESRCH;
}

TEST(PrintPeersTest, ATargetThatNeverTakesTheOutputFailsOnceAndLeavesNothingRunning) {
  struct Case {
    const char* what;
    std::vector<std::string> printer;  // the --lpt1 arguments, none for the default
    const char* says;
  };
  const Case cases[] = {
      {"FIFO without a reader", {"--lpt1", "D/fifo"}, "D/fifo is a FIFO that no program read"},
      {"planted LPT1.TXT FIFO", {}, "LPT1.TXT is a FIFO that no program read"},
      {"command that never reads",
       {"--lpt1", "|echo $$ > pid.txt; exec sleep 300"},
       "took nothing for 0.2 s"},
      {"command that chatters and never reads",
       {"--lpt1", "|echo $$ > pid.txt; yes; true"},
       "took nothing for 0.2 s"},
      {"command that reads and never ends",
       {"--lpt1", "|echo $$ > pid.txt; cat | sleep 300"},
       "did not end within 0.2 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    fs::create_directory("D");
    ASSERT_EQ(::mkfifo("D/fifo", 0600), 0);
    ASSERT_EQ(::mkfifo("D/LPT1.TXT", 0600), 0);
    testing::WritePhoneBook(3, "D/VEDIROZ.DAT");
    testing::WriteText("script.txt", "key q\nkey l\nkey n\nkey Tab\nkey Esc\n");
    std::vector<std::string> args = {"--headless", "--script",       "script.txt", "--dir",
                                     "D",          "--lpt1-timeout", "0.2"};
    args.insert(args.end(), c.printer.begin(), c.printer.end());
    testing::SpawnOptions options;
    options.outputPath = "output.txt";
    int status = testing::WaitForProgramWithin(testing::SpawnBinary(args, options), kHangMs);
    EXPECT_EQ(status, 0) << testing::SpawnedErrors();
    const std::string errors = testing::SpawnedErrors();
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    EXPECT_NE(errors.find("(restarting)"), std::string::npos) << errors;
    EXPECT_TRUE(GroupGone());
    EXPECT_EQ(fs::file_size("output.txt"), 0u);
  }
}

}  // namespace
}  // namespace bluefern
