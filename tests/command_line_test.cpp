// The command line as a user meets it: --help and --version, the documents that name every
// option, and the place of the files (--dir, --data-dir), run as a separate process so that
// its working directory and environment are its own.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "main/options.h"
#include "test_support.h"

namespace bluefern::testing {
namespace {

using bluefern::OptionRow;
using bluefern::OptionTable;
using bluefern::UsageForms;
using bluefern::UsageItem;
using bluefern::UsageText;
using bluefern::ValueKind;

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 when the shell cannot be started or does not exit normally, so it never equals a real
  // exit status, which is 0 to 255.
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Runs "env ENV bluefern ARGS" through the shell; env is given as shell words.
Outcome RunBinary(const std::string& args, const std::string& env = "") {
  // Both strings go in unquoted, so the shell splits them into words: '' in args arrives as an
  // empty argument, and env may hold options of env itself, such as "-u NAME", besides NAME=value.
  std::string command = "env " + env + " '" BLUEFERN_BINARY "' " + args + " 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  int raw = pclose(pipe);
  // pclose gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512, which
  // WEXITSTATUS turns back into 2.
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

// The option as a user writes it in the help text: "--dir DIR", "--help, -h".
std::string Written(const OptionRow& row) {
  std::string written(row.name);
  if (!row.alias.empty()) written += ", " + std::string(row.alias);
  if (!row.placeholder.empty()) written += " " + std::string(row.placeholder);
  return written;
}

TEST(CommandLineTest, HelpListsEveryOptionOnALineOfItsOwnAligned) {
  Outcome help = RunBinary("--help");
  EXPECT_EQ(help.status, 0);
  std::set<std::size_t> helpColumns;
  for (const OptionRow& row : OptionTable()) {
    EXPECT_EQ(row.placeholder.empty(), row.kind == ValueKind::kNone) << row.name;
    std::istringstream lines(help.output);
    std::string line;
    int found = 0;
    const std::string start = "  " + Written(row) + "  ";
    while (std::getline(lines, line)) {
      if (line.rfind(start, 0) != 0) continue;
      ++found;
      std::size_t column = line.find_first_not_of(' ', start.size());
      helpColumns.insert(column);
      EXPECT_EQ(line.substr(column), row.help);
    }
    EXPECT_EQ(found, 1) << row.name << " in\n" << help.output;
  }
  EXPECT_EQ(helpColumns.size(), 1u) << "the explanations do not start in one column:\n"
                                    << help.output;
  std::istringstream lines(help.output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << "wider than a terminal of 80 columns:\n" << line;
  }
  EXPECT_EQ(RunBinary("-h").output, help.output);
}

// Whether text names the option as a word of its own ("--lpt1" is not in "--lpt1-status");
// in the manual page a hyphen is written "\-".
bool NamesOption(const std::string& text, std::string option, bool roff) {
  if (roff) {
    // The step of 2 passes the inserted backslash and the hyphen behind it; a step of 1 would find
    // the same hyphen again without end. "--dir" becomes "\-\-dir".
    for (std::size_t at = 0; (at = option.find('-', at)) != std::string::npos; at += 2) {
      option.insert(at, "\\");
    }
  }
  auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  // A match inside a longer word does not settle it: the search moves on one character, as the
  // option may stand alone further down.
  for (std::size_t at = 0; (at = text.find(option, at)) != std::string::npos; ++at) {
    std::size_t end = at + option.size();
    bool before = at > 0 && (wordChar(text[at - 1]) || text[at - 1] == '\\');
    // The backslash counts as part of a word because the manual writes "\-\-lpt1\-status": after
    // "\-\-lpt1" comes a backslash, not a hyphen. An option followed directly by any other roff
    // escape is therefore passed over as well.
    bool after = end < text.size() && (wordChar(text[end]) || text[end] == '\\');
    if (!before && !after) return true;
  }
  return false;
}

TEST(CommandLineTest, UsageManualPageAndReadmeNameEveryOption) {
  auto read = [](const char* path) {
    std::vector<std::uint8_t> bytes = ReadBytes(std::string(BLUEFERN_SOURCE_DIR) + "/" + path);
    return std::string(bytes.begin(), bytes.end());
  };
  const std::string manual = read("doc/bluefern.1");
  const std::string readme = read("README.md");
  const std::string usage(UsageText());
  for (const OptionRow& row : OptionTable()) {
    for (std::string_view spelling : {row.name, row.alias}) {
      if (spelling.empty()) continue;
      const std::string option(spelling);
      EXPECT_TRUE(NamesOption(usage, option, false)) << option << " is not in the usage lines";
      EXPECT_TRUE(NamesOption(manual, option, true)) << option << " is not in doc/bluefern.1";
      EXPECT_TRUE(NamesOption(readme, option, false)) << option << " is not in README.md";
    }
  }
}

// The text between two lines of a document: the first one that starts with from, and the
// next one after it that starts with to.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  std::size_t start = text.find("\n" + from);
  if (start == std::string::npos) return "";
  start = text.find('\n', start + 1) + 1;
  std::size_t end = text.find("\n" + to, start);
  return end == std::string::npos ? "" : text.substr(start, end + 1 - start);
}

// The manual page's synopsis of the forms: .SY and .YS around each, .OP for an option in
// brackets, bold options and italic values, "|" between choices, hyphens written "\-"; a
// choice in brackets is kept on one line ("\ " is a space that never breaks).
std::string RoffSynopsis() {
  auto roff = [](std::string_view text) {
    std::string out;
    for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };
  auto placeholder = [](std::string_view spelling) {
    for (const OptionRow& row : OptionTable()) {
      if (spelling == row.name) return row.placeholder;
    }
    return std::string_view();
  };
  std::string text;
  for (std::span<const UsageItem> form : UsageForms()) {
    text += ".SY bluefern\n";
    for (const UsageItem& item : form) {
      std::vector<std::string_view> choices;
      for (std::string_view choice : item.choices) {
        if (!choice.empty()) choices.push_back(choice);
      }
      if (item.optional && choices.size() == 1) {
        std::string_view value = placeholder(choices[0]);
        text += ".OP " + roff(choices[0]) + (value.empty() ? "" : " " + roff(value)) + "\n";
        continue;
      }
      if (item.optional) {
        std::string line = "[";
        for (std::string_view choice : choices) {
          std::string_view value = placeholder(choice);
          if (line.size() > 1) line += "\\ |\\ ";
          line += "\\fB" + roff(choice) + "\\fP";
          if (!value.empty()) line += "\\ \\fI" + roff(value) + "\\fP";
        }
        text += line + "]\n";
        continue;
      }
      for (std::size_t k = 0; k < choices.size(); ++k) {
        if (k > 0) text += "|\n";
        std::string_view value = placeholder(choices[k]);
        if (!choices[k].starts_with("-")) {
          text += ".I " + roff(choices[k]) + "\n";  // a word of the form's own: tel:URI
        } else {
          text += ".B " + roff(choices[k]) + "\n";
        }
        if (value.ends_with("...")) {
          text += ".IR " + roff(value.substr(0, value.size() - 3)) + " ...\n";
        } else if (!value.empty()) {
          text += ".I " + roff(value) + "\n";
        }
      }
    }
    text += ".YS\n";
  }
  return text;
}

// The usage lines are made from the forms, and the manual page and the README show the same
// forms: the README's Command line block is the usage lines as --help prints them, the
// manual's SYNOPSIS the same forms in roff. On a difference the test prints what to write.
TEST(CommandLineTest, UsageManualPageAndReadmeShowTheSameForms) {
  auto read = [](const char* path) {
    std::vector<std::uint8_t> bytes = ReadBytes(std::string(BLUEFERN_SOURCE_DIR) + "/" + path);
    return std::string(bytes.begin(), bytes.end());
  };
  for (std::span<const UsageItem> form : UsageForms()) {
    for (const UsageItem& item : form) {
      for (std::string_view choice : item.choices) {
        if (!choice.starts_with("-")) continue;
        bool known = false;
        for (const OptionRow& row : OptionTable()) {
          known |= choice == row.name || choice == row.alias;
        }
        EXPECT_TRUE(known) << choice << " in a usage form is no option of the table";
      }
    }
  }
  const std::string usage(UsageText());
  EXPECT_TRUE(usage.starts_with("usage: bluefern ")) << usage;
  std::string block;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) block += "    " + line + "\n";
  EXPECT_EQ(Between(read("README.md"), "## Command line", "- `--dir DIR`"), "\n" + block + "\n")
      << "README.md's Command line must show the usage lines, indented by four:\n"
      << block;
  const std::string synopsis = RoffSynopsis();
  EXPECT_EQ(Between(read("doc/bluefern.1"), ".SH SYNOPSIS", ".SH DESCRIPTION"), synopsis)
      << "doc/bluefern.1's SYNOPSIS must be:\n"
      << synopsis;
}

// Every option with a value takes it after "=" in the same argument, as GNU programs do, to
// the same effect as in the next argument.
std::string Described(const bluefern::ParsedOptions& parsed) {
  if (!parsed.options) return "refused: " + parsed.problem;
  const bluefern::Options& o = *parsed.options;
  std::ostringstream out;
  auto opt = [](const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "-"; };
  out << o.headless << o.terminal << o.terminalPixels << o.dataDir << o.noMouse << " dir "
      << opt(o.dir) << " script " << opt(o.script) << " clock " << o.clockStart.value_or(-1)
      << " scale " << o.window.scale << " com " << opt(o.com[0]) << opt(o.com[1]) << " dial "
      << opt(o.dial) << " region " << (o.region ? o.region->Code() : "-") << " export "
      << opt(o.exchange.exportPath) << " vcard " << static_cast<int>(o.exchange.version)
      << " import";
  for (const std::string& path : o.exchange.importPaths) out << " '" << path << "'";
  out << " watch " << o.watch << " on-call " << opt(o.onCall);
  out << " printer " << o.printer.target << " " << o.printer.forcedStatus.value_or(-1) << " "
      << o.printer.timeoutMs;
  return out.str();
}

TEST(CommandLineTest, EveryOptionWithAValueTakesItAfterAnEqualsSign) {
  struct Sample {
    std::string value;
    std::vector<std::string> with;  // what the option needs beside it
  };
  const std::map<std::string, Sample> samples = {
      {"--dir", {"book", {}}},
      {"--scale", {"2", {}}},
      {"--script", {"demo.txt", {}}},
      {"--clock", {"2024-03-05 21:41:07", {"--headless", "--script", "s"}}},
      {"--com1", {"/dev/ttyUSB0", {}}},
      {"--com2", {"/dev/ttyUSB1", {}}},
      {"--lpt1", {"|lpr -P x", {}}},
      {"--lpt1-status", {"0x30", {}}},
      {"--lpt1-timeout", {"2.5", {}}},
      {"--export", {"out.csv", {}}},
      {"--vcard-version", {"3.0", {"--export", "x.vcf"}}},
      {"--import", {"a.vcf", {}}},
      {"--sync", {"contacts/", {}}},
      {"--dial", {"555-0100", {}}},
      {"--region", {"de", {}}},
      {"--on-call", {"notify-send call", {"--watch"}}},
  };
  for (const OptionRow& row : OptionTable()) {
    if (row.placeholder.empty()) continue;
    auto sample = samples.find(std::string(row.name));
    if (sample == samples.end()) {
      ADD_FAILURE() << row.name << " takes a value: give it a sample here";
      continue;
    }
    std::vector<std::string> apart = sample->second.with, joined = sample->second.with;
    apart.insert(apart.end(), {std::string(row.name), sample->second.value});
    joined.push_back(std::string(row.name) + "=" + sample->second.value);
    const std::string expected = Described(bluefern::ParseOptions(apart));
    EXPECT_EQ(expected.find("refused"), std::string::npos) << row.name << ": " << expected;
    EXPECT_EQ(Described(bluefern::ParseOptions(joined)), expected) << joined.back();
  }
  struct Case {
    std::vector<std::string> args;
    std::string described;  // what Described gives, or the start of it
  };
  const Case cases[] = {
      // An empty value is a value, and refused where the option needs one.
      {{"--dir="}, "refused: --dir needs a directory"},
      {{"--help=yes"}, "refused: --help takes no value"},
      {{"--terminal=text"}, "refused: --terminal takes no value"},
      {{"--no-mouse="}, "refused: --no-mouse takes no value"},
      {{"--nothing=1"}, "refused: unknown option --nothing=1\nusage: bluefern"},
      // The first "=" ends the name; the value may hold more of them.
      {{"--lpt1=|tr = x"}, Described(bluefern::ParseOptions({"--lpt1", "|tr = x"}))},
      // Further files follow the first, as after --import FILE.
      {{"--import=a.vcf", "b.csv", "--region", "DE"},
       Described(bluefern::ParseOptions({"--import", "a.vcf", "b.csv", "--region", "DE"}))},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Described(bluefern::ParseOptions(c.args)).starts_with(c.described))
        << c.args[0] << ": " << Described(bluefern::ParseOptions(c.args));
  }
  EXPECT_TRUE(bluefern::ParseOptions({"--terminal=pixels"}).options->terminalPixels);
}

TEST(CommandLineTest, VersionIsTheProjectVersion) {
  Outcome version = RunBinary("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("bluefern ") + BLUEFERN_VERSION + "\n");
  // Three dot-separated numbers after the name.
  std::string number = version.output.substr(std::string("bluefern ").size());
  int dots = 0;
  bool digitsAndDots = !number.empty() && number.back() == '\n';
  // Leaves off the newline checked above. For an empty number, size() - 1 wraps to the largest
  // value and substr cuts it to nothing, so the loop does not run and digitsAndDots is already
  // false.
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
  // Status 2 is for a command line that makes no sense: no directory, an empty one, or two places
  // at once. Status 1 is for a well-formed one whose directory cannot be used, here because a
  // regular file stands at that path or above it.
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
  // Looks in the working directory, where a run without --dir puts its book, so a fallback to that
  // place after an error would show up here.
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
  // The last three cases share one result: XDG_DATA_HOME unset, empty or relative is ignored, and
  // the place is built from HOME. In the fourth, "@/xdg" leads to xdg/bluefern under the scratch
  // directory.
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
      // Runs until no @ is left, so the scratch path must not contain one itself, or the loop
      // would never end.
      for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, scratch.Path());
      return text;
    };
    WriteText("script.txt", "key Esc\n");
    Outcome outcome = RunBinary("--headless --script script.txt " + expand(c.args), expand(c.env));
    EXPECT_EQ(outcome.status, 0) << c.args << " " << c.env << ": " << outcome.output;
    int books = 0;
    // Walks the whole tree rather than looking only in the expected place, so that a second book
    // elsewhere raises the count above 1. A book directly in the scratch directory has the
    // relative path ".".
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
  // The path of the shot is absolute, so where it lands does not hang on --dir.
  WriteText("script.txt", "shot " + scratch.Path() + "/screen.ppm\nkey Esc\n");
  Outcome outcome = RunBinary("--headless --script script.txt --dir book");
  // Stops here on failure, since the checks below need the screen shot of a finished run.
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(ReadBytes("book/VEDIROZ.DAT"), before);
  Shot shot("screen.ppm");
  bool listed = false;
  // Tries every starting cell in this range, so the test does not depend on where the list is laid
  // out. 6 is the length of "First3"; both loops stop at the first hit.
  for (int row = 1; row <= 30 && !listed; ++row) {
    for (int col = 1; col <= 70 && !listed; ++col) {
      listed = shot.TextAtCell(row, col, 6, kLightGrey) == "First3";
    }
  }
  EXPECT_TRUE(listed) << "the third entry of the directory's phone book is not on the screen";
}

}  // namespace
}  // namespace bluefern::testing
