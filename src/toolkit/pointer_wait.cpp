/*
 * Polls in loops that idle when there is nothing to handle and read the input afresh on each pass,
 * so that the clock can be refreshed between keys and clicks.
 */
#include "toolkit/pointer_wait.h"

#include "platform/keys.h"

namespace bluefern {

void WaitForRelease(Platform& platform) {
  while (platform.MouseState().buttons != 0) platform.Idle();
}

int WaitForChoice(Platform& platform, int mousePresent, std::span<const Choice> choices,
                  ClockDisplay* clock, std::string* lastTimeSeen) {
  for (;;) {
    std::string key = UpperKey(platform.PollKey());
    PointerReading pointer;
    if (mousePresent != 0) pointer = platform.MouseState();
    // Clicks are tested before keys, and where zones overlap the first choice wins.
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (pointer.buttons == 1 && choices[i].zone.StrictlyContains(pointer.x, pointer.y)) {
        return static_cast<int>(i);
      }
    }
    for (std::size_t i = 0; i < choices.size(); ++i) {
      // An empty key means nothing was typed, so a choice with an empty key can only be picked by
      // a click.
      if (!key.empty() && key == choices[i].key) return static_cast<int>(i);
    }
    if (clock && lastTimeSeen) {
      std::string now = platform.TimeString();
      if (now != *lastTimeSeen) {
        *lastTimeSeen = now;
        std::string text;
        clock->ClockRefresh(text);
      }
    }
    if (key.empty()) platform.Idle();
  }
}

}  // namespace bluefern
