// The waits that dialogs share: waiting out a pointer press, waiting for one of a few
// choices given by key or by a click on a zone, and a dialog's row of buttons described as a
// table: drawn raised, a choice waited for, the chosen one shown pressed.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <optional>
#include <span>
#include <string_view>

#include "platform/platform.h"
#include "toolkit/button.h"
#include "toolkit/clock_ticker.h"

namespace bluefern {

// Reads the pointer until no button is down, giving the processor back meanwhile; the pointer
// may be hidden meanwhile. Ends at once without a pointer.
void WaitForRelease(Platform& platform);

struct Choice {
  std::string_view key;  // compared with the upper-cased key string
  Rect zone;             // a left click alone strictly inside it picks the choice
};

// How a left press is taken by a choice wait.
enum class PressRule {
  // A press inside a zone picks at once; a press elsewhere is ignored, and dragging it onto
  // a zone picks there. The caller waits for the release when it is done.
  kActsAtOnce,
  // Every left press is waited out until no button is down, and picks the zone it was first
  // seen down in, if any; so one press acts once, on the button it started on.
  kWaitedOut,
};

// Waits until a key of one of the choices is typed (letters in either case) or a left press
// (the left button alone) picks a zone, and returns that choice's index. Other keys, other
// buttons and presses outside every zone are ignored; a press and a key in the same poll:
// the press wins. Zones are read only while a pointer is present. With a ticker, the wait
// keeps the clock current. Pre: the pointer shown.
int WaitForChoice(Platform& platform, std::span<const Choice> choices, PressRule rule,
                  ClockTicker* ticker = nullptr);

struct DialogButton {
  Button look;
  std::string_view key;  // the key that chooses it, as WaitForChoice compares it
  // The click zone when it is not the button's face (a zone a pixel wider, say).
  std::optional<Rect> zone = std::nullopt;
};

// Draws the buttons raised, waits with the pointer shown for one of them (by key or by a click
// on its zone, the zones tested in table order), and with the pointer as it was shows the
// chosen one pressed; with kActsAtOnce it then waits for the release too. Returns the chosen
// index. Pre: the pointer hidden.
int ChooseButton(Platform& platform, std::span<const DialogButton> buttons, PressRule rule,
                 ClockTicker* ticker = nullptr);

}  // namespace bluefern
