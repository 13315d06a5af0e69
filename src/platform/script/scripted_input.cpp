/*
 * Hands over queued keys and a pointer state as the program reads them, counting each key taken
 * and each click half read in taken_. Job input waits in separate queues until ReleaseJobInput
 * feeds it into that same path.
 */
#include "platform/script/scripted_input.h"

#include <algorithm>

namespace bluefern {

std::string ScriptedInput::TakeKey() {
  if (keys_.empty()) return "";
  std::string key = keys_.front();
  keys_.pop_front();
  ++taken_;
  return key;
}

void ScriptedInput::HoldClickForJob(int x, int y, int buttons, int line) {
  jobClicks_.push_back({x, y, buttons, line});
}

void ScriptedInput::ReleaseJobInput() {
  for (HeldKey& held : jobKeys_) keys_.push_back(std::move(held.key));
  jobKeys_.clear();
  // There is room for one click in progress, so a further held click waits for a later call, after
  // both halves are read.
  if (!jobClicks_.empty() && click_ == ClickHalf::kNone) {
    HeldClick click = jobClicks_.front();
    jobClicks_.pop_front();
    Click(click.x, click.y, click.buttons);
  }
}

int ScriptedInput::OldestHeldJobLine() const {
  int oldest = 0;
  for (int line : {jobKeys_.empty() ? 0 : jobKeys_.front().line,
                   jobClicks_.empty() ? 0 : jobClicks_.front().line}) {
    if (line != 0 && (oldest == 0 || line < oldest)) oldest = line;
  }
  return oldest;
}

void ScriptedInput::Move(int x, int y) {
  controlsPointer_ = true;
  pointer_.at = {x, y};
}

void ScriptedInput::Press(int x, int y, int buttons) {
  Move(x, y);
  pointer_.buttons = buttons;
  click_ = ClickHalf::kNone;
}

void ScriptedInput::Release() {
  controlsPointer_ = true;
  pointer_.buttons = 0;
  click_ = ClickHalf::kNone;
}

void ScriptedInput::Click(int x, int y, int buttons) {
  Press(x, y, buttons);
  click_ = ClickHalf::kDown;
}

PointerReading ScriptedInput::ReadPointer() {
  // Copied before the state advances: after a click with buttons 1, the readings show 1, then 0,
  // and taken_ grows by 2.
  PointerReading reading = pointer_;
  if (click_ == ClickHalf::kDown) {
    click_ = ClickHalf::kUp;
    pointer_.buttons = 0;
    ++taken_;
  } else if (click_ == ClickHalf::kUp) {
    click_ = ClickHalf::kNone;
    ++taken_;
  }
  return reading;
}

}  // namespace bluefern
