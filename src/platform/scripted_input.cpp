/*
 * Feeds injected keys and pointer states to the program as it reads them, with taken_ counting the
 * keys and clicks read. Held job input joins the same path through ReleaseJobInput.
 */
#include "platform/scripted_input.h"

namespace bluefern {

std::string ScriptedInput::TakeKey() {
  if (keys_.empty()) return "";
  std::string key = keys_.front();
  keys_.pop_front();
  ++taken_;
  return key;
}

void ScriptedInput::HoldClickForJob(int x, int y, int buttons) {
  jobClicks_.push_back({x, y, buttons});
}

void ScriptedInput::ReleaseJobInput() {
  for (std::string& key : jobKeys_) keys_.push_back(std::move(key));
  jobKeys_.clear();
  // Starting a click would overwrite an unread one, so at most one held click goes out per call.
  if (!jobClicks_.empty() && !clickPending_) {
    HeldClick click = jobClicks_.front();
    jobClicks_.pop_front();
    Click(click.x, click.y, click.buttons);
  }
}

void ScriptedInput::Move(int x, int y) {
  controlsPointer_ = true;
  pointer_.at = {x, y};
}

void ScriptedInput::Press(int x, int y, int buttons) {
  Move(x, y);
  pointer_.buttons = buttons;
  clickPending_ = false;
}

void ScriptedInput::Release() {
  controlsPointer_ = true;
  pointer_.buttons = 0;
  clickPending_ = false;
}

void ScriptedInput::Click(int x, int y, int buttons) {
  Press(x, y, buttons);
  // Set after Press, which clears it.
  clickPending_ = true;
}

PointerReading ScriptedInput::ReadPointer() {
  // Copied before the buttons are cleared: a click with buttons 1 reads as 1 once, then 0.
  PointerReading reading = pointer_;
  if (clickPending_) {
    clickPending_ = false;
    pointer_.buttons = 0;
    ++taken_;
  }
  return reading;
}

}  // namespace bluefern
