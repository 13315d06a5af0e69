// The command line as a user meets it: --help and --version, and the place of the files
// (--dir, --data-dir), run as a separate process so that its working directory and
// environment are its own.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "test_support.h"

namespace bluefern::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Runs "env ENV bluefern ARGS" through the shell; env is given as shell words.
Outcome RunBinary(const std::string& args, const std::string& env = "") {
  std::string command = "env " + env + " '" BLUEFERN_BINARY "' " + args + " 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

TEST(CommandLineTest, HelpNamesEveryOptionOnALineOfItsOwn) {
  Outcome help = RunBinary("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--dir DIR", "--data-dir", "--scale N", "--fullscreen", "--headless",
                             "--script FILE", "--clock TIME", "--no-mouse", "--com1 DEVICE",
                             "--com2 DEVICE", "--dial NUMBER", "--help", "--version"}) {
    std::istringstream lines(help.output);
    std::string line;
    int found = 0;
    while (std::getline(lines, line)) {
      if (line.rfind(std::string("  ") + option, 0) == 0) {
        ++found;
        EXPECT_GT(line.size(), 20u) << "no explanation for " << option;
      }
    }
    EXPECT_EQ(found, 1) << option << " in\n" << help.output;
  }
  EXPECT_EQ(RunBinary("-h").output, help.output);
}

TEST(CommandLineTest, VersionIsTheProjectVersion) {
  Outcome version = RunBinary("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("bluefern ") + BLUEFERN_VERSION + "\n");
  // Three dot-separated numbers after the name.
  std::string number = version.output.substr(std::string("bluefern ").size());
  int dots = 0;
  bool digitsAndDots = !number.empty() && number.back() == '\n';
  for (char c : number.substr(0, number.size() - 1)) {
    dots += c == '.';
    digitsAndDots = digitsAndDots && (c == '.' || (c >= '0' && c <= '9'));
  }
  EXPECT_TRUE(digitsAndDots && dots == 2) << version.output;
}

TEST(CommandLineTest, BadPlacesAreRefused) {
  ScratchDirectory scratch;
  WriteText("plain-file", "x");
  WriteText("script.txt", "key Esc\n");
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"--dir", 2, "--dir needs a directory"},
      {"--dir ''", 2, "--dir needs a directory"},
      {"--dir a --data-dir", 2, "give one"},
      {"--headless --script script.txt --dir plain-file", 1, "plain-file"},
      {"--headless --script script.txt --dir plain-file/below", 1, "plain-file/below"},
  };
  for (const Case& c : cases) {
    Outcome outcome = RunBinary(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args << ": " << outcome.output;
    EXPECT_NE(outcome.output.find(c.says), std::string::npos) << c.args << ": " << outcome.output;
  }
  EXPECT_FALSE(fs::exists("VEDIROZ.DAT")) << "a refused run left a phone book behind";
}

// Each case starts from a fresh scratch directory holding the script; the phone book must
// appear in the expected place (relative to the scratch directory) and nowhere else.
TEST(CommandLineTest, FilesLiveWhereTheyAreToldTo) {
  struct Case {
    std::string args;
    std::string env;  // with @ for the scratch directory
    std::string place;
  };
  const Case cases[] = {
      {"", "", "."},
      {"--dir new/nested", "", "new/nested"},
      {"--dir @/absolute", "", "absolute"},
      {"--data-dir", "XDG_DATA_HOME=@/xdg HOME=@/home", "xdg/bluefern"},
      {"--data-dir", "-u XDG_DATA_HOME HOME=@/home", "home/.local/share/bluefern"},
      {"--data-dir", "XDG_DATA_HOME= HOME=@/home", "home/.local/share/bluefern"},
      {"--data-dir", "XDG_DATA_HOME=relative HOME=@/home", "home/.local/share/bluefern"},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    auto expand = [&](std::string text) {
      for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, scratch.Path());
      return text;
    };
    WriteText("script.txt", "key Esc\n");
    Outcome outcome = RunBinary("--headless --script script.txt " + expand(c.args), expand(c.env));
    EXPECT_EQ(outcome.status, 0) << c.args << " " << c.env << ": " << outcome.output;
    int books = 0;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.Path())) {
      if (entry.path().filename() == "VEDIROZ.DAT") {
        ++books;
        EXPECT_EQ(fs::relative(entry.path().parent_path(), scratch.Path()), fs::path(c.place))
            << c.args << " " << c.env;
        EXPECT_EQ(fs::file_size(entry.path()), 272u);
      }
    }
    EXPECT_EQ(books, 1) << c.args << " " << c.env;
  }
}

TEST(CommandLineTest, AnExistingDirectoryKeepsItsPhoneBook) {
  ScratchDirectory scratch;
  fs::create_directory("book");
  WritePhoneBook(3, "book/VEDIROZ.DAT");
  std::vector<std::uint8_t> before = ReadBytes("book/VEDIROZ.DAT");
  WriteText("script.txt", "shot " + scratch.Path() + "/screen.ppm\nkey Esc\n");
  Outcome outcome = RunBinary("--headless --script script.txt --dir book");
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(ReadBytes("book/VEDIROZ.DAT"), before);
  Shot shot("screen.ppm");
  bool listed = false;
  for (int row = 1; row <= 30 && !listed; ++row) {
    for (int col = 1; col <= 70 && !listed; ++col) {
      listed = shot.TextAtCell(row, col, 6, kLightGrey) == "First3";
    }
  }
  EXPECT_TRUE(listed) << "the third entry of the directory's phone book is not on the screen";
}

}  // namespace
}  // namespace bluefern::testing
