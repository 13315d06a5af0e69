/*
 * Turns the text of an input script into a list of commands and plays them back at the program's
 * wait points. ParseScript checks the whole text first, so a malformed line throws ScriptError
 * before any command runs. Step then holds back while earlier input is unread or a wait is
 * running, and otherwise goes through the commands until one needs the program to react. It
 * returns true while the script goes on and false when it has run out or asked to quit.
 */
#include "platform/script.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/failure.h"
#include "platform/keys.h"
#include "platform/screenshot.h"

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
    // Unsigned, so that the shift below gives an index from 0 to 15 for any byte; a negative char
    // would index outside kHex. Byte 27 comes out as \x1b.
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
  // The limit counts bytes of the line, not of the output: 80 escaped bytes take 320 characters
  // before the dots.
  if (line.size() > kShownLineChars) shown += "...";
  return shown;
}

// Reads a whole decimal number from low to high. At most 12 characters are taken, which always fit
// a long long. value may be changed even when the result is false, because the range is tested
// after the assignment.
bool ParseInt(const std::string& word, long long low, long long high, long long& value) {
  if (word.empty() || word.size() > 12) return false;
  std::size_t used = 0;
  try {
    value = std::stoll(word, &used);
  } catch (const std::exception&) {
    return false;
  }
  // stoll stops at the first character it cannot use, so "12x" uses 2 of 3 characters and is
  // refused here.
  return used == word.size() && value >= low && value <= high;
}

}  // namespace

// Gives the key string for a name from a script, or an empty string for an unknown name. Names are
// matched with their case.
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
  // Comes before the prefixes below, so that "F" and "#" alone stand for those characters.
  if (name.size() == 1) return name;
  for (const auto& [label, key] : kNamed) {
    if (name == label) return key;
  }
  long long n = 0;
  if (name.size() >= 2 && name[0] == 'F' && ParseInt(name.substr(1), 1, 10, n)) {
    // F1 has n = 1 and so gets kScanF1 itself; F3 gets kScanF1 + 2.
    return ExtendedKey(kScanF1 - 1 + static_cast<int>(n));
  }
  // A byte by its number: "#27" is the same key as Esc. "#0" gives a string of one NUL byte, which
  // is not empty and so does not count as unknown.
  if (name.size() >= 2 && name[0] == '#' && ParseInt(name.substr(1), 0, 255, n)) {
    return std::string(1, static_cast<char>(n));
  }
  return "";
}

std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& name) {
  std::vector<ScriptCommand> commands;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines and comments are counted too, so the number in an error is the line's place in
    // the file.
    ++number;
    // getline leaves the carriage return of a CR LF line end, which "type" would otherwise type.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Always throws, so the code after a call to it can rely on the check that led there.
    auto fail = [&](const std::string& why) {
      throw ScriptError(name + ":" + std::to_string(number) + ": " + why + ": " + Shown(line));
    };
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::size_t wordEnd = line.find_first_of(" \t", start);
    std::string verb = line.substr(start, wordEnd == std::string::npos ? wordEnd : wordEnd - start);
    // The argument text: everything after the verb and one separating blank.
    std::string rest = wordEnd == std::string::npos ? "" : line.substr(wordEnd + 1);
    std::istringstream words(rest);
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);

    ScriptCommand command{};
    command.line = number;
    // Fills in the position and, from a third argument, the button bits. With two arguments
    // buttons keeps the value that ScriptCommand starts with.
    auto coordinates = [&](std::size_t minArgs, std::size_t maxArgs) {
      long long value = 0;
      if (args.size() < minArgs || args.size() > maxArgs) fail("wrong number of arguments");
      if (!ParseInt(args[0], 0, kScreenWidth - 1, value)) fail("bad x");
      command.x = static_cast<int>(value);
      if (!ParseInt(args[1], 0, kScreenHeight - 1, value)) fail("bad y");
      command.y = static_cast<int>(value);
      if (args.size() == 3) {
        if (!ParseInt(args[2], 0, 7, value)) fail("bad button bits");
        command.buttons = static_cast<int>(value);
      }
    };
    bool job = verb == "job";
    if (job) {
      // job key K / job click X Y [B]: the same words as the commands they hold back.
      if (args.empty() || (args[0] != "key" && args[0] != "click")) fail("job needs key or click");
      verb = args[0];
      // Drops the inner verb and one blank, so that rest and args look as they would without
      // "job": "key Esc" becomes "Esc".
      rest = rest.substr(rest.find(verb) + verb.size());
      if (!rest.empty()) rest = rest.substr(1);
      args.erase(args.begin());
    }
    if (verb == "key") {
      // rest is tried first because a blank is no argument: "key" followed by two blanks leaves a
      // rest of one blank, the space key. Otherwise a single argument names the key, whatever
      // blanks surround it.
      std::string key = KeyFromName(rest.size() == 1 ? rest : args.size() == 1 ? args[0] : "");
      if (key.empty()) fail("unknown key");
      command.kind = job ? ScriptCommand::Kind::kJobKey : ScriptCommand::Kind::kKeys;
      command.keys.push_back(key);
    } else if (verb == "click" && job) {
      command.kind = ScriptCommand::Kind::kJobClick;
      coordinates(2, 3);
    } else if (verb == "type") {
      if (rest.empty()) fail("nothing to type");
      command.kind = ScriptCommand::Kind::kKeys;
      // One key for each byte, blanks included: "ab" becomes the keys "a" and "b".
      for (char c : rest) command.keys.emplace_back(1, c);
    } else if (verb == "click" || verb == "press") {
      command.kind = verb == "click" ? ScriptCommand::Kind::kClick : ScriptCommand::Kind::kPress;
      coordinates(2, 3);
    } else if (verb == "move") {
      command.kind = ScriptCommand::Kind::kMove;
      coordinates(2, 2);
    } else if (verb == "release" || verb == "quit") {
      if (!args.empty()) fail("unexpected argument");
      command.kind = verb == "quit" ? ScriptCommand::Kind::kQuit : ScriptCommand::Kind::kRelease;
    } else if (verb == "wait") {
      long long ms = 0;
      if (args.size() != 1 || !ParseInt(args[0], 0, 24LL * 3600 * 1000, ms)) fail("bad wait");
      command.kind = ScriptCommand::Kind::kWait;
      command.ms = ms;
    } else if (verb == "shot") {
      if (args.size() != 1 || !IsScreenshotName(args[0])) fail("shot needs a .png, .ppm or .ans file");
      command.kind = ScriptCommand::Kind::kShot;
      command.file = args[0];
    } else {
      fail("unknown command");
    }
    commands.push_back(std::move(command));
  }
  return commands;
}

Script Script::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  struct stat info {};
  // Opening is not proof enough, as a directory can open on some systems; pipes and devices are
  // refused as well.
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
    // A changed count means the program has read something since the last step, so the stall count
    // starts again. Only an unbroken row of steps without a read reaches the limit.
    if (input.Taken() != takenSeen_) {
      takenSeen_ = input.Taken();
      stalledSteps_ = 0;
    } else if (++stalledSteps_ >= kStalledStepsLimit) {
      throw ScriptError("script line " + std::to_string(lastLine_) +
                        ": the program cannot take this input now (it is waiting for the "
                        "pointer buttons to be released, or for nothing the script gives)");
    }
    return true;
  }
  stalledSteps_ = 0;
  takenSeen_ = input.Taken();
  if (waiting_) {
    std::int64_t left = waitUntilMs_ - clock.NowMs();
    if (left > 0) {
      // A virtual clock moves only when told to: with 12 ms left, three steps pass 5, 5 and 2 ms.
      // A real clock runs on by itself.
      if (clock.IsVirtual()) clock.Pass(std::min(left, kWaitStepMs));
      return true;
    }
    waiting_ = false;
  }
  while (next_ < commands_.size()) {
    // next_ moves on before the command runs, so the step after a return starts with the following
    // command.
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
        // Held input does not end the step, so the line that starts the job can follow at the same
        // wait point.
        input.HoldKeyForJob(command.keys.front());
        continue;
      case ScriptCommand::Kind::kJobClick:
        input.HoldClickForJob(command.x, command.y, command.buttons);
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
        // The time counts from this step, not from the start of the script; the steps after it
        // compare the clock with this end.
        waitUntilMs_ = clock.NowMs() + command.ms;
        return true;
      case ScriptCommand::Kind::kQuit:
        return false;
    }
  }
  // Running out ends the script as "quit" does, but not before the last input is read and the last
  // wait is over, since both are tested above.
  return false;
}

}  // namespace bluefern
