/*
 * A bounded queue between the backend and pointer readings: Push drops the oldest change when
 * full, and Take folds waiting ones into the caller's button state.
 */
#include "platform/display/button_changes.h"

namespace bluefern {

void ButtonChanges::Push(int bit, bool down, int x, int y) {
  if (changes_.size() == kMaxChanges) changes_.pop_front();
  changes_.push_back({bit, down, x, y});
}

void ButtonChanges::Take(int& buttons, int& x, int& y) {
  int changed = 0;
  // Press, release, press of one button takes three calls.
  while (!changes_.empty() && (changed & changes_.front().bit) == 0) {
    const Change& change = changes_.front();
    changed |= change.bit;
    buttons = change.down ? buttons | change.bit : buttons & ~change.bit;
    x = change.x;
    y = change.y;
    changes_.pop_front();
  }
}

}  // namespace bluefern
