// The main screen's clock, as the toolkit's waiting loops see it: each keeps its own last
// time seen and asks for a refresh when the time of day has changed.
#pragma once

#include <string>

namespace bluefern {

class ClockDisplay {
 public:
  virtual ~ClockDisplay() = default;
  // Redraws the 12-hour clock from the current time of day and leaves its text in text.
  virtual void ClockRefresh(std::string& text) = 0;
};

}  // namespace bluefern
