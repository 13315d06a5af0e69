// The last calls of CALLS.LOG in a pick list over the main screen, newest first, and for the
// call picked a second list: Dial (the number as reported) or Insert (a new entry with the
// number in its Phone field).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <optional>
#include <string>
#include <vector>

#include "modem/call_log.h"
#include "toolkit/ui.h"

namespace bluefern {

// How many of the last calls the list offers.
inline constexpr std::size_t kCallsListed = 50;

struct CallChoice {
  enum class Kind { kDial, kInsert };
  Kind kind;
  std::string number;  // the digits the network reported
};

// The line a call has in the list, in code page 437: "12-31 21:43  Grace Hopper  7035550142".
std::string CallListItem(const LoggedCall& call);

// Shows the list and returns what was chosen, or nothing after Esc (or when the call picked
// has no number). Throws PlatformFailure when CALLS.LOG cannot be read. Returns with the pointer
// hidden and the lists put away.
std::optional<CallChoice> ChooseFromCallLog(Ui& ui);

}  // namespace bluefern
