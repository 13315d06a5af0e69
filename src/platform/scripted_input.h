// Input that a script injects: queued keys and a pointer state that replaces the device's
// pointer once the script has placed it.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstdint>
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
  // Counts every key and click the program has read, so that a script can tell whether the
  // program is still taking its input.
  std::uint64_t Taken() const { return taken_; }

  // Input held for the next running job (a sort, a print run): it reaches the program at the
  // job's next poll, not at a wait point.
  void HoldKeyForJob(const std::string& key) { jobKeys_.push_back(key); }
  void HoldClickForJob(int x, int y, int buttons);
  // Called by a running job before it polls: the held input becomes input to read.
  void ReleaseJobInput();

 private:
  struct HeldClick {
    int x, y, buttons;
  };
  std::deque<std::string> keys_;
  PointerReading pointer_;
  bool controlsPointer_ = false;
  bool clickPending_ = false;
  std::uint64_t taken_ = 0;
  std::deque<std::string> jobKeys_;
  std::deque<HeldClick> jobClicks_;
};

}  // namespace bluefern
