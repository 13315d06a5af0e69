// The main screen's clock as the waiting loops see it. ClockDisplay is what draws it (the
// main screen); a ClockTicker belongs to one waiting loop and keeps that loop's own last
// time seen, so each loop refreshes the clock only when the time of day has changed since
// it last looked.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <string>

#include "platform/platform.h"

namespace bluefern {

class ClockDisplay {
 public:
  virtual ~ClockDisplay() = default;
  // Redraws the 12-hour clock from the current time of day and leaves its text in text.
  virtual void ClockRefresh(std::string& text) = 0;
};

class ClockTicker {
 public:
  explicit ClockTicker(ClockDisplay& display) : display_(display) {}

  // Calls ClockRefresh when TimeString differs from the last time this ticker saw.
  void Tick(Platform& platform) {
    std::string now = platform.TimeString();
    if (now == lastTimeSeen_) return;
    lastTimeSeen_ = now;
    std::string text;
    display_.ClockRefresh(text);
  }
  // Refreshes now, whatever the time, and remembers it: for a screen just drawn afresh.
  void Refresh(Platform& platform) {
    lastTimeSeen_.clear();
    Tick(platform);
  }

 private:
  ClockDisplay& display_;
  std::string lastTimeSeen_;
};

}  // namespace bluefern
