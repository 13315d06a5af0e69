// Output that cannot be written is a failure, never a success with the text cut short: the
// real program writing to /dev/full, and under a file-size limit as on a nearly full disk
// (standard output, an export file, a printed list). Each failure is one line that names
// the target, with a status that is not 0 (or, for the printer, the main screen's restart).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "reliability_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

struct Outcome {
  int status = -1;
  std::string errors;
};

// Runs the program through bash (for its ulimit, in KiB) with the arguments and redirection
// of shell; SIGXFSZ is ignored so that a write past the limit fails with EFBIG.
Outcome RunShell(const std::string& shell) {
  std::string command = "bash -c \"trap '' XFSZ; " + shell + "\" 2> errors.txt";
  Outcome outcome;
  int raw = std::system(command.c_str());
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::vector<std::uint8_t> errors = testing::ReadBytes("errors.txt");
  outcome.errors.assign(errors.begin(), errors.end());
  return outcome;
}

int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

const std::string kProgram = std::string("'") + BLUEFERN_BINARY + "'";

TEST(OutputErrorsTest, AFailedWriteIsOneLineNamingTheTarget) {
  struct Case {
    const char* what;
    std::string shell;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"export to /dev/full", kProgram + " --export - > /dev/full", 1,
       "cannot write to standard output: No space left on device"},
      {"help to /dev/full", kProgram + " --help > /dev/full", 1,
       "cannot write to standard output: No space left on device"},
      {"export to standard output on a full disk",
       "ulimit -f 16; " + kProgram + " --export - > out.csv", 1,
       "cannot write to standard output: File too large"},
      {"export file on a full disk", "ulimit -f 16; " + kProgram + " --export out.csv", 1,
       "cannot export to out.csv"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    testing::PutImage(testing::Book(300));  // about 30 KB of CSV
    Outcome outcome = RunShell(c.shell);
    EXPECT_EQ(outcome.status, c.status) << c.what << ": " << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.says), std::string::npos) << c.what << ": " << outcome.errors;
    EXPECT_EQ(Lines(outcome.errors), 1) << c.what << ": " << outcome.errors;
    EXPECT_EQ(outcome.errors.find("exported"), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists("bluefern-export.tmp")) << c.what;
  }
}

// A printed list under the same limit: the failure goes to the main screen's restart with
// its line, and the phone book stays as it was.
TEST(OutputErrorsTest, APrintFileOnAFullDiskFailsNamingIt) {
  ScratchDirectory dir;
  testing::PutImage(testing::Book(300));
  testing::WriteText("script.txt", "key q\nkey l\nkey n\nkey Tab\nkey Esc\n");
  Outcome outcome = RunShell("ulimit -f 16; " + kProgram + " --headless --script script.txt");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.errors.find("cannot write to line printer LPT1.TXT: File too large"),
            std::string::npos)
      << outcome.errors;
  EXPECT_EQ(testing::TakeImage(), testing::Book(300));
}

}  // namespace
}  // namespace bluefern
