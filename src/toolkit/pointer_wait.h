// The waits that dialogs share: waiting out a pointer press, and waiting for one of a few
// choices given by key or by a click on a button.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "toolkit/button.h"
#include "toolkit/clock_display.h"

namespace bluefern {

// Reads the pointer until no button is down, giving the processor back meanwhile.
void WaitForRelease(Platform& platform);

struct Choice {
  std::string_view key;  // compared with the upper-cased key string
  Rect zone;             // a left click alone strictly inside it picks the choice
};

// Waits until a key of one of the choices is typed (letters in either case) or the left
// button alone is seen down inside a choice's zone, and returns that choice's index. Other
// keys and clicks are ignored; a click that picks is not waited out, so the caller can show
// its button pressed first. Zones are only read when mousePresent is non-zero. With a clock,
// the loop keeps it current, remembering the time it last saw in lastTimeSeen.
int WaitForChoice(Platform& platform, int mousePresent, std::span<const Choice> choices,
                  ClockDisplay* clock = nullptr, std::string* lastTimeSeen = nullptr);

}  // namespace bluefern
