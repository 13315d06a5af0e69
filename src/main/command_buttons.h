// The thirteen buttons of the main screen's button column: one table that the drawing, the
// pressed looks and the pointer zones all read.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <array>
#include <optional>
#include <string>

#include "platform/display/device.h"
#include "toolkit/button.h"

namespace bluefern {

enum class Command {
  kEsc,
  kUp,
  kDown,
  kPgUp,
  kPgDn,
  kInsert,
  kChange,
  kErase,
  kSort,
  kQuery,
  kMore,
  kDial,
  kParms
};

struct CommandButton {
  Command command;
  Button look;
  std::string_view key;  // the key string the button stands for
};

inline constexpr int kCommandCount = 13;
extern const std::array<CommandButton, kCommandCount> kCommandButtons;

const CommandButton& ButtonFor(Command command);

// The command a key string stands for (letters in either case), if any.
std::optional<Command> CommandForKey(const std::string& key);

// The key a poll yields: the zone's key when the left button alone is down inside a button
// zone, otherwise the polled key.
std::string ResolveKey(const std::string& polledKey, const PointerReading& pointer);

}  // namespace bluefern
