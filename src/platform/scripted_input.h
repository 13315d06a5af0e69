// Input that a script injects: queued keys and a pointer state that replaces the device's
// pointer once the script has placed it.
#pragma once

#include <deque>
#include <string>

#include "platform/device.h"

namespace bluefern {

class ScriptedInput {
 public:
  void PushKey(const std::string& key) { keys_.push_back(key); }
  // The next queued key, or "".
  std::string TakeKey();

  void Move(int x, int y);
  void Press(int x, int y, int buttons);
  void Release();
  // Buttons down at (x, y) for exactly the next pointer reading, then up.
  void Click(int x, int y, int buttons);

  bool ControlsPointer() const { return controlsPointer_; }
  // The pointer as the program reads it; a click is used up by the reading.
  PointerReading ReadPointer();

  // Input given to the program that it has not yet read. A click only counts when the
  // program can read a pointer at all.
  bool Pending(bool pointerPresent) const {
    return !keys_.empty() || (pointerPresent && clickPending_);
  }

 private:
  std::deque<std::string> keys_;
  PointerReading pointer_;
  bool controlsPointer_ = false;
  bool clickPending_ = false;
};

}  // namespace bluefern
