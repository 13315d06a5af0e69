#include "platform/script/script.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/failure.h"
#include "platform/display/keys.h"
#include "platform/display/screenshot.h"

namespace bluefern {
namespace {

// Virtual time moves in small steps during a wait so that the program sees every second.
constexpr std::int64_t kWaitStepMs = 5;
// Wait points in a row at which the program leaves the input it was given unread before the
// script counts as stuck. Waiting loops read their input at every pass, so this is never
// reached by a program that can go on; it is well over a second of spinning.
constexpr std::int64_t kStalledStepsLimit = 200'000;
// How much of a bad line an error shows.
constexpr std::size_t kShownLineChars = 80;

// The line as an error shows it: cut, with control bytes and bytes above 126 escaped, so that
// what a script holds can neither flood nor drive the terminal.
std::string Shown(const std::string& line) {
  std::string shown;
  for (std::size_t i = 0; i < line.size() && i < kShownLineChars; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  if (line.size() > kShownLineChars) shown += "...";
  return shown;
}

bool ParseInt(const std::string& word, long long low, long long high, long long& value) {
  if (word.empty() || word.size() > 12) return false;
  std::size_t used = 0;
  try {
    value = std::stoll(word, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == word.size() && value >= low && value <= high;
}

}  // namespace

std::string KeyFromName(const std::string& name) {
  static const std::pair<const char*, std::string> kNamed[] = {
      {"Esc", "\x1b"},
      {"Enter", "\r"},
      {"Tab", "\t"},
      {"Backspace", "\b"},
      {"Up", ExtendedKey(kScanUp)},
      {"Down", ExtendedKey(kScanDown)},
      {"Left", ExtendedKey(kScanLeft)},
      {"Right", ExtendedKey(kScanRight)},
      {"Home", ExtendedKey(kScanHome)},
      {"End", ExtendedKey(kScanEnd)},
      {"PgUp", ExtendedKey(kScanPgUp)},
      {"PgDn", ExtendedKey(kScanPgDn)},
      {"Ins", ExtendedKey(kScanInsert)},
      {"Del", ExtendedKey(kScanDelete)},
  };
  if (name.size() == 1) return name;
  for (const auto& [label, key] : kNamed) {
    if (name == label) return key;
  }
  long long n = 0;
  if (name.size() >= 2 && name[0] == 'F' && ParseInt(name.substr(1), 1, 10, n)) {
    return ExtendedKey(kScanF1 - 1 + static_cast<int>(n));
  }
  if (name.size() >= 2 && name[0] == '#' && ParseInt(name.substr(1), 0, 255, n)) {
    return std::string(1, static_cast<char>(n));
  }
  return "";
}

namespace {

// Where a bad line is reported: the script's name, the line's number and its text.
struct LineAt {
  const std::string& name;
  int number;
  const std::string& text;

  [[noreturn]] void Fail(const std::string& why) const {
    throw ScriptError(name + ":" + std::to_string(number) + ": " + why + ": " + Shown(text));
  }
};

// A line's words: the verb, the text after it and one separating blank (what "type" types and
// "key" names), and the blank-separated arguments.
struct LineWords {
  std::string verb;
  std::string rest;
  std::vector<std::string> args;
};

// Nothing for a blank line or a comment.
std::optional<LineWords> WordsOf(const std::string& line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] == '#') return std::nullopt;
  std::size_t verbEnd = line.find_first_of(" \t", start);
  LineWords words;
  words.verb = line.substr(start, verbEnd == std::string::npos ? verbEnd : verbEnd - start);
  words.rest = verbEnd == std::string::npos ? "" : line.substr(verbEnd + 1);
  std::istringstream in(words.rest);
  for (std::string word; in >> word;) words.args.push_back(word);
  return words;
}

// "job key K" and "job click X Y [B]" hold the words of the commands they hold back.
LineWords HeldWords(LineWords words, const LineAt& at) {
  if (words.args.empty() || (words.args[0] != "key" && words.args[0] != "click")) {
    at.Fail("job needs key or click");
  }
  words.verb = words.args[0];
  words.rest = words.rest.substr(words.rest.find(words.verb) + words.verb.size());
  if (!words.rest.empty()) words.rest = words.rest.substr(1);
  words.args.erase(words.args.begin());
  return words;
}

// X Y and, when allowed, button bits B (default 1).
void ReadPointerArgs(const LineWords& words, std::size_t maxArgs, ScriptCommand& command,
                     const LineAt& at) {
  const std::vector<std::string>& args = words.args;
  long long value = 0;
  if (args.size() < 2 || args.size() > maxArgs) at.Fail("wrong number of arguments");
  if (!ParseInt(args[0], 0, kScreenWidth - 1, value)) at.Fail("bad x");
  command.x = static_cast<int>(value);
  if (!ParseInt(args[1], 0, kScreenHeight - 1, value)) at.Fail("bad y");
  command.y = static_cast<int>(value);
  if (args.size() == 3) {
    if (!ParseInt(args[2], 0, 7, value)) at.Fail("bad button bits");
    command.buttons = static_cast<int>(value);
  }
}

ScriptCommand CommandOf(const LineWords& words, bool job, const LineAt& at) {
  using Kind = ScriptCommand::Kind;
  ScriptCommand command{};
  command.line = at.number;
  const std::string& verb = words.verb;
  const std::vector<std::string>& args = words.args;
  if (verb == "key") {
    const std::string& rest = words.rest;
    std::string key = KeyFromName(rest.size() == 1 ? rest : args.size() == 1 ? args[0] : "");
    if (key.empty()) at.Fail("unknown key");
    command.kind = job ? Kind::kJobKey : Kind::kKeys;
    command.keys.push_back(key);
  } else if (verb == "click" && job) {
    command.kind = Kind::kJobClick;
    ReadPointerArgs(words, 3, command, at);
  } else if (verb == "type") {
    if (words.rest.empty()) at.Fail("nothing to type");
    command.kind = Kind::kKeys;
    for (char c : words.rest) command.keys.emplace_back(1, c);
  } else if (verb == "click" || verb == "press") {
    command.kind = verb == "click" ? Kind::kClick : Kind::kPress;
    ReadPointerArgs(words, 3, command, at);
  } else if (verb == "move") {
    command.kind = Kind::kMove;
    ReadPointerArgs(words, 2, command, at);
  } else if (verb == "release" || verb == "quit") {
    if (!args.empty()) at.Fail("unexpected argument");
    command.kind = verb == "quit" ? Kind::kQuit : Kind::kRelease;
  } else if (verb == "wait") {
    long long ms = 0;
    if (args.size() != 1 || !ParseInt(args[0], 0, 24LL * 3600 * 1000, ms)) at.Fail("bad wait");
    command.kind = Kind::kWait;
    command.ms = ms;
  } else if (verb == "shot") {
    if (args.size() != 1 || !IsScreenshotName(args[0]))
      at.Fail("shot needs a .png, .ppm or .ans file");
    command.kind = Kind::kShot;
    command.file = args[0];
  } else {
    at.Fail("unknown command");
  }
  return command;
}

}  // namespace

std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& name) {
  std::vector<ScriptCommand> commands;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::optional<LineWords> words = WordsOf(line);
    if (!words) continue;
    const LineAt at{name, number, line};
    bool job = words->verb == "job";
    commands.push_back(CommandOf(job ? HeldWords(*words, at) : *words, job, at));
  }
  return commands;
}

ScriptError Script::Stalled(const ScriptedInput& input) const {
  const std::string stuck = "the program cannot take the input of line " +
                            std::to_string(lastLine_) +
                            " now (it is waiting for the pointer buttons to be released, or "
                            "for nothing the script gives)";
  // Input held for a job that never came is the likelier mistake: the line after it was
  // meant for that job's run.
  if (int jobLine = input.OldestHeldJobLine(); jobLine != 0) {
    return ScriptError("script line " + std::to_string(jobLine) +
                       ": no job read the input of this job line (only a running sort or "
                       "print run reads it); then " +
                       stuck);
  }
  return ScriptError("script line " + std::to_string(lastLine_) + ": " + stuck);
}

Script Script::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  struct stat info {};
  if (!in || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw ScriptError("cannot read script " + path + ": not a readable file");
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Script(ParseScript(text.str(), path));
}

bool Script::Step(ScriptedInput& input, bool pointerPresent, Clock& clock,
                  const Framebuffer& screen) {
  if (input.Pending(pointerPresent)) {
    if (input.Taken() != takenSeen_) {
      takenSeen_ = input.Taken();
      stalledSteps_ = 0;
    } else if (++stalledSteps_ >= kStalledStepsLimit) {
      throw Stalled(input);
    }
    return true;
  }
  stalledSteps_ = 0;
  takenSeen_ = input.Taken();
  if (waiting_) {
    std::int64_t left = waitUntilMs_ - clock.NowMs();
    if (left > 0) {
      if (clock.IsVirtual()) clock.Pass(std::min(left, kWaitStepMs));
      return true;
    }
    waiting_ = false;
  }
  while (next_ < commands_.size()) {
    const ScriptCommand& command = commands_[next_++];
    lastLine_ = command.line;
    switch (command.kind) {
      case ScriptCommand::Kind::kShot:
        try {
          WriteScreenshot(screen, command.file);
        } catch (const PlatformFailure& failure) {
          // A bad path in a script is the script's fault, not the machine's.
          throw ScriptError("script line " + std::to_string(command.line) + ": " + failure.what());
        }
        continue;  // a shot needs no reaction from the program
      case ScriptCommand::Kind::kJobKey:
        input.HoldKeyForJob(command.keys.front(), command.line);
        continue;
      case ScriptCommand::Kind::kJobClick:
        input.HoldClickForJob(command.x, command.y, command.buttons, command.line);
        continue;
      case ScriptCommand::Kind::kKeys:
        for (const std::string& key : command.keys) input.PushKey(key);
        return true;
      case ScriptCommand::Kind::kClick:
        input.Click(command.x, command.y, command.buttons);
        return true;
      case ScriptCommand::Kind::kPress:
        input.Press(command.x, command.y, command.buttons);
        return true;
      case ScriptCommand::Kind::kRelease:
        input.Release();
        return true;
      case ScriptCommand::Kind::kMove:
        input.Move(command.x, command.y);
        return true;
      case ScriptCommand::Kind::kWait:
        waiting_ = true;
        waitUntilMs_ = clock.NowMs() + command.ms;
        return true;
      case ScriptCommand::Kind::kQuit:
        return false;
    }
  }
  return false;
}

}  // namespace bluefern
