/*
 * Puts a device, a clock and an optional script behind one set of calls for input, time and
 * drawing. Scripted keys come before the device's own, and scripted pointer readings replace the
 * device's while the script controls the pointer. The two idle calls present the screen, step the
 * script and then let the device sleep, and they end a run by throwing QuitRequested. The
 * visibility level kept here, 0 or below, decides whether the device shows the pointer.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "platform/failure.h"
#include "platform/script/script.h"
#include "platform/stop_signals.h"

namespace bluefern {
namespace {

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

}  // namespace

// The printer holds the address of own_, so a later SetOwnFiles reaches it without another call.
Platform::Platform(std::unique_ptr<Device> device, std::unique_ptr<Clock> clock,
                   std::unique_ptr<Files> files)
    : device_(std::move(device)),
      clock_(std::move(clock)),
      files_(files ? std::move(files) : std::make_unique<Files>()),
      printer_({}, &own_) {}

// Defined here because the header only declares Script, and deleting it needs the full type.
Platform::~Platform() = default;

void Platform::AttachScript(std::unique_ptr<Script> script) { script_ = std::move(script); }

void Platform::SetGraphicsMode() { screen_.Clear(kBlack); }

std::string Platform::PollKey() {
  std::string key = scripted_.TakeKey();
  if (!key.empty()) return key;
  return device_->NextKey();
}

int Platform::MouseReset() {
  // Hides the pointer directly, since UpdatePointerVisibility does nothing when no pointer is
  // present.
  pointerPresent_ = device_->HasPointer();
  visibility_ = -1;
  device_->ShowPointer(false);
  return pointerPresent_ ? -1 : 0;
}

void Platform::MouseShow() {
  if (visibility_ < 0) ++visibility_;
  UpdatePointerVisibility();
}

void Platform::MouseHide() {
  --visibility_;
  UpdatePointerVisibility();
}

void Platform::RestorePointerLevel(int level) {
  // A level above 0 would keep the pointer hidden, as the pointer shows at exactly 0.
  visibility_ = std::min(level, 0);
  UpdatePointerVisibility();
}

void Platform::UpdatePointerVisibility() {
  if (pointerPresent_) device_->ShowPointer(visibility_ == 0);
}

void Platform::CheckPointerLevel(int expected, std::string_view where) {
  if (visibility_ == expected) return;
  std::string what = "the pointer's level is " + std::to_string(visibility_) + " at " +
                     std::string(where) + ", not " + std::to_string(expected) +
                     ": a hide or a show was not undone";
  if (script_) {
    throw PointerLevelError(what + ", after script line " +
                            std::to_string(script_->LastLineGiven()));
  }
  if (!levelFaultSaid_) std::cerr << "bluefern: programming error: " << what << "\n";
  levelFaultSaid_ = true;
}

PointerReading Platform::MouseState() {
  if (!pointerPresent_) return {};
  if (scripted_.ControlsPointer()) return scripted_.ReadPointer();
  return device_->Pointer();
}

std::int64_t Platform::Ticks() { return TicksSinceMidnight(clock_->NowMs()); }

void Platform::WaitTicks(int n) {
  std::int64_t seen = Ticks();
  // Counts changes of the tick number, not a difference, so a number that starts again at a lower
  // value still counts as one.
  for (int changes = 0; changes < n;) {
    // Straight to the next tick boundary: the virtual clock jumps there, the real one sleeps.
    clock_->Pass(MsToNextTick(clock_->NowMs()));
    std::int64_t now = Ticks();
    if (now != seen) {
      seen = now;
      ++changes;
    }
  }
}

std::string Platform::DateString() {
  CivilTime t = MsToCivil(clock_->NowMs());
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
  return text;
}

std::string Platform::TimeString() {
  // One clock reading serves all three parts, so they belong to the same second.
  CivilTime t = MsToCivil(clock_->NowMs());
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

void Platform::JobPoll() {
  scripted_.ReleaseJobInput();
  device_->Present(screen_);
}

void Platform::Idle() {
  CheckPointerLevel(kPointerTopLevel, "a wait for input");
  IdleWhileHeld();
}

void Platform::IdleWhileHeld() {
  if (StopRequested() || device_->CloseRequested()) throw QuitRequested{};
  device_->Present(screen_);
  // The script steps before the Pending test below, so input it has just given keeps the device
  // from sleeping.
  if (script_ && !script_->Step(scripted_, pointerPresent_, *clock_, screen_)) {
    throw QuitRequested{};
  }
  // Nothing a waiting screen shows changes before the next tick or second (the cursor's
  // blink, the clock), so the device may sleep until then unless input comes first.
  if (!scripted_.Pending(pointerPresent_)) {
    device_->WaitForInput(static_cast<int>(MsToNextTimeChange(clock_->NowMs())));
  }
}

}  // namespace bluefern
