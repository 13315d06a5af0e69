// The headless driver and the command line as a user meets them: scripts that cannot go on,
// screenshots that cannot be written, bad lines shown safely, and options out of range.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "main/program.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::RunHeadless;
using testing::ScratchDirectory;

struct Outcome {
  int status;
  std::string errors;
};

// Takes the run as a function because capturing has to start before it and be read after it.
// Googletest allows one stderr capture at a time, so the function passed in must not start
// another.
Outcome WithErrors(const std::function<int()>& run) {
  ::testing::internal::CaptureStderr();
  int status = run();
  return {status, ::testing::internal::GetCapturedStderr()};
}

TEST(DriverTest, AScriptThatCannotGoOnEndsWithTwoNamingItsLine) {
  struct Case {
    const char* script;
    const char* says;
  } cases[] = {
      // The program waits for the held button's release; the release waits for the key to be
      // read.
      {"press 536 112\nkey Down\nrelease\n", "script line 2: the program cannot take"},
      // The same with input held for a job that never runs: that line is the mistake.
      {"job key Esc\npress 536 112\nkey Down\nrelease\n",
       "script line 1: no job read the input of this job line"},
      {"key Up\njob click 10 10\npress 536 112\nkey Down\nrelease\n",
       "script line 2: no job read the input of this job line"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    Outcome outcome = WithErrors([&] { return RunHeadless(c.script); });
    EXPECT_EQ(outcome.status, 2) << c.script;
    EXPECT_NE(outcome.errors.find(c.says), std::string::npos) << c.script << outcome.errors;
  }
}

TEST(DriverTest, AScreenshotThatCannotBeWrittenIsAScriptError) {
  ScratchDirectory dir;
  Outcome outcome =
      WithErrors([] { return RunHeadless("key e\nshot no/such/folder/s.png\nkey Esc\n"); });
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.errors.find("line 2"), std::string::npos) << outcome.errors;
  EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
}

TEST(DriverTest, ABadLineIsShownShortAndWithoutControlBytes) {
  ScratchDirectory dir;
  // The escape and bell bytes must come out as the visible text \x1b and \x07, and the 100000
  // letters must be cut so that the whole message stays under 200 bytes.
  std::string line = "bogus \x1b]0;owned\x07" + std::string(100000, 'x');
  Outcome outcome = WithErrors([&] { return RunHeadless(line + "\n"); });
  EXPECT_EQ(outcome.status, 2);
  EXPECT_LT(outcome.errors.size(), 200u);
  EXPECT_EQ(outcome.errors.find('\x1b'), std::string::npos);
  EXPECT_EQ(outcome.errors.find('\x07'), std::string::npos);
  EXPECT_NE(outcome.errors.find("bogus \\x1b]0;owned\\x07xxx"), std::string::npos)
      << outcome.errors;
}

TEST(DriverTest, OptionsOutOfRangeAreRefusedWithTwo) {
  ScratchDirectory dir;
  fs::create_directory("a-folder");
  // This script is valid, so in the clock cases only the date can be the reason for refusal.
  testing::WriteText("ok.txt", "key Esc\n");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // The values "2.5", "2x" and " 3" begin with something a lenient number parser would accept, so
  // they check that the whole text has to be a number.
  const Case cases[] = {
      {{"--headless", "--script", "a-folder"}, "not a readable file"},
      {{"--headless"}, "scripted runs and screenshots"},
      {{"--headless", "--script", "ok.txt", "--clock", "1899-12-31 10:00:00"}, "1980 to 2099"},
      {{"--headless", "--script", "ok.txt", "--clock", "0000-01-01 00:00:00"}, "1980 to 2099"},
      {{"--headless", "--script", "ok.txt", "--clock", "9999-01-01 00:00:00"}, "1980 to 2099"},
      {{"--headless", "--script", "ok.txt", "--clock", "-999-01-01 00:00:00"}, "1980 to 2099"},
      {{"--scale", "2.5"}, "whole factor"},
      {{"--scale", "2x"}, "whole factor"},
      {{"--scale", " 3"}, "whole factor"},
      {{"--scale", "0"}, "whole factor"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    // RunProgram is called directly because the cases themselves decide whether --headless and
    // --script are given.
    Outcome outcome = WithErrors([&] { return RunProgram(c.args); });
    EXPECT_EQ(outcome.status, 2) << shown;
    EXPECT_NE(outcome.errors.find(c.says), std::string::npos) << shown << ": " << outcome.errors;
  }
  // Checked before the accepted run below, which could leave files of its own. That last run uses
  // the final day of 2099 to show that the upper year is included.
  EXPECT_FALSE(fs::exists("VEDIROZ.DAT"));  // nothing ran
  EXPECT_EQ(RunProgram({"--headless", "--script", "ok.txt", "--clock", "2099-12-31 23:00:00"}), 0);
}

}  // namespace
}  // namespace bluefern
