// Input that a script injects: queued keys and a pointer state that replaces the device's
// pointer once the script has placed it.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstdint>
#include <deque>
#include <string>

#include "platform/display/device.h"

namespace bluefern {

class ScriptedInput {
 public:
  void PushKey(const std::string& key) { keys_.push_back(key); }
  // The next queued key, or "".
  std::string TakeKey();

  void Move(int x, int y);
  void Press(int x, int y, int buttons);
  void Release();
  // A press and a release, each read by the program: buttons down at (x, y) for the next
  // pointer reading, up for the one after it. So two clicks in a row are two presses, never
  // one long one.
  void Click(int x, int y, int buttons);

  bool ControlsPointer() const { return controlsPointer_; }
  // The pointer as the program reads it; a reading moves a click on by one half.
  PointerReading ReadPointer();

  // Input given to the program that it has not yet read: a key, or either half of a click.
  // A click only counts when the program can read a pointer at all.
  bool Pending(bool pointerPresent) const {
    return !keys_.empty() || (pointerPresent && click_ != ClickHalf::kNone);
  }
  // Counts every key and every half of a click the program has read, so that a script can
  // tell whether the program is still taking its input.
  std::uint64_t Taken() const { return taken_; }

  // Input held for the next running job (a sort, a print run): it reaches the program at the
  // job's next poll, not at a wait point. line is the script line that gave it.
  void HoldKeyForJob(const std::string& key, int line) { jobKeys_.push_back({key, line}); }
  void HoldClickForJob(int x, int y, int buttons, int line);
  // Called by a running job before it polls: the held input becomes input to read.
  void ReleaseJobInput();
  // The script line of the oldest held input that no job has taken yet; 0 when none is held.
  int OldestHeldJobLine() const;

 private:
  enum class ClickHalf { kNone, kDown, kUp };  // what the next reading of a click shows
  struct HeldKey {
    std::string key;
    int line;
  };
  struct HeldClick {
    int x, y, buttons, line;
  };
  std::deque<std::string> keys_;
  PointerReading pointer_;
  bool controlsPointer_ = false;
  ClickHalf click_ = ClickHalf::kNone;
  std::uint64_t taken_ = 0;
  std::deque<HeldKey> jobKeys_;
  std::deque<HeldClick> jobClicks_;
};

}  // namespace bluefern
