// A script of input for scripted runs and tests: one command a line, taken one at a time at
// the program's wait points.
//
//   key K          one key: a character, Esc Enter Tab Backspace Up Down Left Right Home End
//                  PgUp PgDn Ins Del F1..F10, or #N for the character with code N
//   type TEXT      each character of the rest of the line as one key
//   click X Y [B]  buttons B (default 1) down at (X, Y) for the next pointer reading, up for
//                  the one after it: the next line is taken once the program read both
//   press X Y [B]  buttons B held down at (X, Y) until release
//   release        all buttons up
//   move X Y       the pointer to (X, Y)
//   wait MS        MS milliseconds of clock time pass with no input
//   shot FILE      the screen written to FILE (.png or .ppm)
//   job key K      a key, or a click (job click X Y [B]), held for the next running job (a
//                  sort, a print run), which reads it at its next poll
//   quit           ends the program as closing the window does
// A line whose first non-blank character is '#' is a comment; blank lines are skipped.
//
// A line is taken only when the program has read all input given before it, so every key
// is acted on before the next line; a shot shows the screen after all earlier lines. A
// script that cannot go on (the program no longer reads the input it was given, say because
// it waits for a held button to be released) ends with a ScriptError naming the line, or the
// job line whose input no job read.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display/framebuffer.h"
#include "platform/script/scripted_input.h"

namespace bluefern {

// A script line that makes no sense; the message names the file and line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptCommand {
  enum class Kind {
    kKeys,
    kClick,
    kPress,
    kRelease,
    kMove,
    kWait,
    kShot,
    kQuit,
    kJobKey,
    kJobClick
  };
  Kind kind;
  std::vector<std::string> keys;  // kKeys
  int x = 0, y = 0, buttons = 1;  // pointer commands
  std::int64_t ms = 0;            // kWait
  std::string file;               // kShot
  int line = 0;
};

// Parses the script text; throws ScriptError naming the first bad line.
std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& name);

// The key string for a key name of the script ("Esc", "F3", "#65", "a"); "" when unknown.
std::string KeyFromName(const std::string& name);

class Script {
 public:
  explicit Script(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}
  static Script FromFile(const std::string& path);

  // Takes what is due at a wait point. Returns false once the script asks the program to end
  // (a quit line, or no lines left). Throws ScriptError naming the line when a screenshot
  // cannot be written, or when the program has stopped reading the input given to it.
  bool Step(ScriptedInput& input, bool pointerPresent, Clock& clock, const Framebuffer& screen);
  // The line whose input the program was given last (0 before the first), for messages.
  int LastLineGiven() const { return lastLine_; }

 private:
  // The error for a program that no longer reads the input it was given.
  ScriptError Stalled(const ScriptedInput& input) const;

  std::vector<ScriptCommand> commands_;
  std::size_t next_ = 0;
  bool waiting_ = false;
  std::int64_t waitUntilMs_ = 0;
  int lastLine_ = 0;               // the line whose input the program was last given
  std::uint64_t takenSeen_ = 0;    // the input's Taken() when last seen
  std::int64_t stalledSteps_ = 0;  // wait points in a row with input pending and none taken
};

}  // namespace bluefern
