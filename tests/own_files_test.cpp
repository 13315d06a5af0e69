// Printed and exported output never lands on the program's own files, however the target
// leads there: a path through --dir, a symbolic or hard link, a link to a scratch file not
// made yet, the default LPT1.TXT planted as a link, standard output appended to the phone
// book. The phone book keeps its entries every time.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reliability_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WritePhoneBook;
using testing::WriteText;

// Labels of every entry: a label is sent without a ready test, so a refused target shows as
// a failure on standard error rather than as entries skipped in silence.
const char* kPrintLabels = "key q\nkey l\nkey n\nkey Tab\nkey Esc\n";

struct Outcome {
  int status;
  std::string errors;
};

// The real program, since --dir and --data-dir change its working directory.
Outcome RunWith(const std::vector<std::string>& args) {
  int status = testing::WaitForProgram(testing::SpawnBinary(args));
  return {status, testing::SpawnedErrors()};
}

// The folder D holds three entries and another user's file; links are made in it by the
// case's setup.
struct Case {
  const char* what;
  std::vector<std::string> args;  // with @ for the scratch directory
  void (*setup)();
  int status;
  const char* says;
};

void NoSetup() {}
void LinkToTheBook() { fs::create_symlink("VEDIROZ.DAT", "D/link.csv"); }
void HardLinkToTheBook() { fs::create_hard_link("D/VEDIROZ.DAT", "D/hard.vcf"); }
void LinkToTheScratchFile() { fs::create_symlink("temp.tmp", "D/later.csv"); }
void PlantedDefaultLink() { fs::create_symlink("VEDIROZ.DAT", "D/LPT1.TXT"); }
// A shell's start-up file, say, of the user who planted the link.
void PlantedLinkElsewhere() { fs::create_symlink("elsewhere.sh", "D/LPT1.TXT"); }
void PlantedDefaultHardLink() { fs::create_hard_link("D/VEDIROZ.DAT", "D/LPT1.TXT"); }

std::vector<std::string> Headless(std::vector<std::string> more) {
  std::vector<std::string> args = {"--headless", "--script", "script.txt", "--dir", "D"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(OwnFilesTest, NoTargetLeadsToTheProgramsOwnFiles) {
  const Case cases[] = {
      // Named printer targets are refused before anything runs.
      {"printer path into the folder", Headless({"--lpt1", "D/VEDIROZ.DAT"}), NoSetup, 2,
       "is the phone book"},
      {"absolute printer path", Headless({"--lpt1", "@/D/VEDIROZ.DAT"}), NoSetup, 2,
       "is the phone book"},
      {"printer link", Headless({"--lpt1", "D/link.csv"}), LinkToTheBook, 2, "is the phone book"},
      {"printer hard link", Headless({"--lpt1", "D/hard.vcf"}), HardLinkToTheBook, 2,
       "is the phone book"},
      {"printer link to the scratch file", Headless({"--lpt1", "D/later.csv"}),
       LinkToTheScratchFile, 2, "scratch file"},
      {"printer on the lock", Headless({"--lpt1", "D/VEDIROZ.DAT.lock"}), NoSetup, 2,
       "is the phone book's lock"},
      {"printer on the modem settings", Headless({"--lpt1", "D/VMODEM.DAT"}), NoSetup, 2,
       "is the modem settings"},
      // The default LPT1.TXT is checked when it is opened: printing fails, the program goes on.
      {"planted LPT1.TXT link", Headless({}), PlantedDefaultLink, 0, "is the phone book"},
      {"planted LPT1.TXT link elsewhere", Headless({}), PlantedLinkElsewhere, 0,
       "LPT1.TXT is a symbolic link"},
      {"planted LPT1.TXT hard link", Headless({}), PlantedDefaultHardLink, 0, "is the phone book"},
      {"export through a link",
       {"--dir", "D", "--export", "D/link.csv"},
       LinkToTheBook,
       2,
       "is the phone book"},
      {"export to a hard link",
       {"--dir", "D", "--export", "D/hard.vcf"},
       HardLinkToTheBook,
       2,
       "is the phone book"},
      {"export to a link to the scratch file",
       {"--dir", "D", "--export", "D/later.csv"},
       LinkToTheScratchFile,
       2,
       "scratch file"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    fs::create_directory("D");
    WritePhoneBook(3, "D/VEDIROZ.DAT");
    const std::vector<std::uint8_t> before = ReadBytes("D/VEDIROZ.DAT");
    WriteText("D/elsewhere.sh", "echo theirs\n");
    WriteText("script.txt", kPrintLabels);
    c.setup();
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
      if (arg.starts_with('@')) arg = dir.Path() + arg.substr(1);
    }
    Outcome outcome = RunWith(args);
    EXPECT_EQ(outcome.status, c.status) << c.what << ": " << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.says), std::string::npos) << c.what << ": " << outcome.errors;
    EXPECT_EQ(ReadBytes("D/VEDIROZ.DAT"), before) << c.what;
    EXPECT_FALSE(fs::exists("D/temp.tmp")) << c.what;
    EXPECT_EQ(ReadBytes("D/elsewhere.sh").size(), 12u) << c.what;
    EXPECT_FALSE(fs::exists("D/VMODEM.DAT")) << c.what;
  }
}

TEST(OwnFilesTest, TheDataFolderIsCheckedAsWell) {
  ScratchDirectory dir;
  const std::string data = dir.Path() + "/xdg/bluefern";
  fs::create_directories(data);
  WritePhoneBook(3, data + "/VEDIROZ.DAT");
  const std::vector<std::uint8_t> before = ReadBytes(data + "/VEDIROZ.DAT");
  fs::create_symlink("VEDIROZ.DAT", data + "/LPT1.TXT");
  WriteText("script.txt", kPrintLabels);
  // The spawned program takes the environment over.
  const char* previous = std::getenv("XDG_DATA_HOME");
  const std::string kept = previous ? previous : "";
  ::setenv("XDG_DATA_HOME", (dir.Path() + "/xdg").c_str(), 1);
  Outcome outcome = RunWith({"--headless", "--script", "script.txt", "--data-dir"});
  previous ? ::setenv("XDG_DATA_HOME", kept.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.errors.find("LPT1.TXT is the phone book"), std::string::npos) << outcome.errors;
  EXPECT_EQ(ReadBytes(data + "/VEDIROZ.DAT"), before);
}

// Standard output appended to the phone book by the shell: the real program, through sh.
TEST(OwnFilesTest, StandardOutputThatIsThePhoneBookIsRefused) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  const std::vector<std::uint8_t> before = ReadBytes("VEDIROZ.DAT");
  std::string command = "'" BLUEFERN_BINARY "' --export - >> VEDIROZ.DAT 2> errors.txt";
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  std::vector<std::uint8_t> errors = ReadBytes("errors.txt");
  EXPECT_NE(std::string(errors.begin(), errors.end()).find("standard output is the phone book"),
            std::string::npos);
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
}

}  // namespace
}  // namespace bluefern
