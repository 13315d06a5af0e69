// The main sequence and its failure trap: draws the main screen, opens the phone book, runs
// the command loop, and shortens and closes the phone book when the user leaves.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <optional>

#include "main/command_loop.h"
#include "main/main_screen.h"
#include "main/paging.h"
#include "main/record_list.h"
#include "main/workspace.h"
#include "numbers/region.h"
#include "platform/platform.h"
#include "store/phone_book.h"
#include "toolkit/clock_ticker.h"
#include "toolkit/field_editor.h"
#include "toolkit/ui.h"

namespace bluefern {

class Application {
 public:
  // region: where the user dials from, when known.
  Application(Platform& platform, std::optional<Region> region);

  // Runs the program until the user leaves; returns the exit status: 0 after Esc or a quit,
  // 1 when a failure recurs at every restart, or every time the phone book is shortened at
  // the end.
  int Run();

  // 1 once the failure trap has fired, until a dialing opens its port: then 0 again.
  int FailureFlag() const { return FailureFlag_; }

 private:
  // Where the main sequence was when a failure struck.
  enum class Stage { kStarting, kInLoop, kEnding };

  // One main sequence; keeps stage up to date.
  void MainSequence(Stage& stage);
  // As Esc in the command loop: the phone book shortened to its entries, all files closed.
  void EndAsEsc();

  Platform& platform_;
  const std::optional<Region> region_;
  int FailureFlag_ = 0;  // set by the failure trap, cleared by dialing
  MainScreen screen_;
  PhoneBook book_;
  RecordList list_;
  FieldEditor editor_;
  Ui ui_;
  Workspace ws_;
  CommandLoop loop_;
  BrowseState state_;
  ClockTicker ticker_;  // the main sequence's own, kept across restarts
};

}  // namespace bluefern
