// Presses and releases of the pointer's buttons as the backend received them, handed out to
// pointer readings in order: a press and its release may both arrive between two readings,
// and each must still be seen once, where it happened. The window and the terminal share it.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstddef>
#include <deque>

namespace bluefern {

class ButtonChanges {
 public:
  // bit: 1 left, 2 right, 4 middle; (x, y) where it happened, in the backend's coordinates.
  void Push(int bit, bool down, int x, int y);
  bool Empty() const { return changes_.empty(); }
  // Applies the waiting changes to buttons, up to the second change of any one button, and
  // moves (x, y) to where the last one applied happened. Nothing waiting: nothing changes.
  void Take(int& buttons, int& x, int& y);

 private:
  struct Change {
    int bit = 0;
    bool down = false;
    int x = 0;
    int y = 0;
  };
  // A program that stops reading the pointer for a long time keeps only the latest ones.
  static constexpr std::size_t kMaxChanges = 64;
  std::deque<Change> changes_;
};

}  // namespace bluefern
