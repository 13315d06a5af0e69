// Incoming calls while the main screen waits: with CallerId on in VMODEM.CFG the modem's port
// is kept open (dialing borrows it), each call is looked up in the open phone book, screened
// and logged as bluefern --watch does, and a call that rings is shown in the incoming-call
// box until it stops ringing, Esc, or D to dial the caller back. With CallerId off (the
// default) nothing here touches the modem or the screen.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <optional>
#include <string>

#include "main/caller_lookup.h"
#include "main/workspace.h"
#include "modem/blocked_calls.h"
#include "modem/modem_listener.h"
#include "modem/modem_params.h"
#include "modem/modem_settings.h"
#include "toolkit/clock_ticker.h"

namespace bluefern {

// The number to dial a caller back on, and the Country field that says how it is written.
struct DialBack {
  std::string number;
  std::string country;
};

class CallWatch {
 public:
  explicit CallWatch(Workspace& ws);
  // Hangs the modem up, resets it and closes its port.
  ~CallWatch();
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

  // Whether caller ID is switched on and the modem listened to.
  bool Listening() const { return listener_.Started(); }
  // Whether VMODEM.CFG switches caller ID on (read at the first wait).
  bool On() const { return settings_.CallerId; }
  // Starts listening when caller ID is on and it has not been tried since the last Restart.
  // A failure is said once on standard error and the screen goes on without calls.
  void StartIfWanted();
  // After Parms, which may have changed the port or its speed: VMODEM.DAT and VMODEM.CFG read
  // again and the modem set up again at the next wait.
  void Restart();
  // After a dialing, which reset the modem on the borrowed port: caller ID switched on again.
  void Reinitialise();
  // Reads what the modem sent, without waiting. True when a call that rings is known: Show it.
  bool Poll();
  // Shows the box until the call stops ringing or Esc (nothing returned), or D (the number
  // to dial back). Pre: Poll was true, pointer hidden. Returns with the pointer hidden and the
  // box still on the screen.
  std::optional<DialBack> Show(ClockTicker& ticker);

 private:
  // Acts on a step of the listener's call; true when a call to show is known.
  bool Take(const Heard& heard);
  void Draw();
  void Say(const std::string& message);

  Workspace& ws_;
  ModemListener listener_;
  ModemParams params_;
  ModemSettings settings_;
  BlockList rules_;
  bool tried_ = false;
  std::optional<CallerEntry> shown_;  // the entry of the call in the box
};

}  // namespace bluefern
