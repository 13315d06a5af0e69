// Any text as a script: it parses or fails with ScriptError, and what parses is in range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display/framebuffer.h"
#include "platform/script/script.h"

namespace {

// Aborting, rather than returning, is what makes libFuzzer stop and keep the input that broke the
// rule.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "script fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bluefern;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptCommand> commands;
  try {
    commands = ParseScript(text, "fuzz");
  } catch (const ScriptError&) {
    // Refusing the text is a good outcome; only ScriptError is caught, so any other exception
    // still ends the run as a crash.
    return 0;
  }
  int lastLine = 0;
  for (const ScriptCommand& command : commands) {
    // Strictly greater, from a start of 0: lines count from 1 and no two commands share one.
    Check(command.line > lastLine, "lines out of order");
    lastLine = command.line;
    Check(command.x >= 0 && command.x < kScreenWidth && command.y >= 0 && command.y < kScreenHeight,
          "pointer off the screen");
    Check(command.buttons >= 0 && command.buttons <= 7, "button bits");
    Check(command.ms >= 0, "negative wait");
    for (const std::string& key : command.keys) {
      // One byte, or a NUL and a second byte: NUL then H passes, while "ab" and an empty key fail.
      Check(key.size() == 1 || (key.size() == 2 && key[0] == '\0'), "not a key string");
    }
    if (command.kind == ScriptCommand::Kind::kKeys ||
        command.kind == ScriptCommand::Kind::kJobKey) {
      Check(!command.keys.empty(), "key command without keys");
    }
  }
  return 0;
}
