#include "platform/script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/keys.h"
#include "platform/screenshot.h"

namespace bluefern {
namespace {

// Virtual time moves in small steps during a wait so that the program sees every second.
constexpr std::int64_t kWaitStepMs = 5;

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

std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& name) {
  std::vector<ScriptCommand> commands;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fail = [&](const std::string& why) {
      throw ScriptError(name + ":" + std::to_string(number) + ": " + why + ": " + line);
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
    if (verb == "key") {
      std::string key = KeyFromName(rest.size() == 1 ? rest : args.size() == 1 ? args[0] : "");
      if (key.empty()) fail("unknown key");
      command.kind = ScriptCommand::Kind::kKeys;
      command.keys.push_back(key);
    } else if (verb == "type") {
      if (rest.empty()) fail("nothing to type");
      command.kind = ScriptCommand::Kind::kKeys;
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
      if (args.size() != 1 || !IsScreenshotName(args[0])) fail("shot needs a .png or .ppm file");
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
  if (!in) throw ScriptError("cannot read script " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return Script(ParseScript(text.str(), path));
}

bool Script::Step(ScriptedInput& input, bool pointerPresent, Clock& clock,
                  const Framebuffer& screen) {
  if (input.Pending(pointerPresent)) return true;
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
    switch (command.kind) {
      case ScriptCommand::Kind::kShot:
        WriteScreenshot(screen, command.file);
        continue;  // a shot needs no reaction from the program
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
