#include "platform/scripted_input.h"

namespace bluefern {

std::string ScriptedInput::TakeKey() {
  if (keys_.empty()) return "";
  std::string key = keys_.front();
  keys_.pop_front();
  return key;
}

void ScriptedInput::Move(int x, int y) {
  controlsPointer_ = true;
  pointer_.x = x;
  pointer_.y = y;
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
  clickPending_ = true;
}

PointerReading ScriptedInput::ReadPointer() {
  PointerReading reading = pointer_;
  if (clickPending_) {
    clickPending_ = false;
    pointer_.buttons = 0;
  }
  return reading;
}

}  // namespace bluefern
