// The main screen's event loop: waits for a key or a click on the button column, keeps the
// clock current meanwhile, shows the command's button pressed and runs the command.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <functional>
#include <string>

#include "main/command_buttons.h"
#include "main/paging.h"
#include "main/workspace.h"
#include "toolkit/clock_ticker.h"

namespace bluefern {

// What a command leaves the loop to do: wait for the next one, or end (Esc alone).
enum class ExitFlag { kGoOn, kExit };

class CommandLoop {
 public:
  explicit CommandLoop(Workspace& ws) : ws_(ws), ticker_(ws.ui.clock) {}

  // Runs until the Esc command; then the phone book's RecordCount is the number of entries
  // for the final shortening.
  void Run(BrowseState& state);

 private:
  // The next key from keyboard or button column, with the clock kept current meanwhile.
  std::string WaitForKey();
  ExitFlag Dispatch(const std::string& key, BrowseState& state);
  // Query, Dial and Parms open the files they need on their own: every file is closed
  // around the command, then the phone book is reopened on its last page (the bottom-of-file
  // row selected) and the main screen repainted over what the command drew.
  void WithFilesClosed(BrowseState& state, const std::function<void()>& command);
  void Pressed(Command command) { ws_.screen.DrawCommandButton(command, true); }

  Workspace& ws_;
  ClockTicker ticker_;  // kept from one main sequence to the next
};

}  // namespace bluefern
