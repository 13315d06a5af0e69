// The main screen's event loop: waits for a key or a click on the button column, keeps the
// clock current meanwhile, shows the command's button pressed and runs the command.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <string>

#include "main/command_buttons.h"
#include "main/paging.h"
#include "main/workspace.h"
#include "toolkit/clock_ticker.h"

namespace bluefern {

class CommandLoop {
 public:
  explicit CommandLoop(Workspace& ws) : ws_(ws), ticker_(ws.ui.clock) {}

  // Runs until the Esc command; then ExitFlag is 1 and state.RecordCount holds the number of
  // entries for the final shortening.
  void Run(BrowseState& state, int& ExitFlag);

 private:
  // The next key from keyboard or button column, with the clock kept current meanwhile.
  std::string WaitForKey();
  // Runs the command of the key; returns true when it was Esc.
  bool Dispatch(const std::string& key, BrowseState& state, int& ExitFlag);
  void Pressed(Command command) { ws_.screen.DrawCommandButton(command, true); }

  Workspace& ws_;
  ClockTicker ticker_;  // kept from one main sequence to the next
};

}  // namespace bluefern
