/*
 * Links the modem listener to the main screen through polling: a wait first calls StartIfWanted,
 * then Poll, and Show once Poll returns true. Poll and Show both pass what was heard to Take,
 * which looks up, screens and logs each caller and keeps the entry to display in shown_. The flag
 * tried_ limits start-up to one attempt until Restart clears it, so a failing modem is not tried
 * at every wait.
 */
#include "main/call_watch.h"

#include "main/call_handling.h"
#include "platform/standard_output.h"
#include "platform/display/keys.h"
#include "platform/display/pointer_guard.h"
#include "platform/failure.h"
#include "main/incoming_call_box.h"
#include "toolkit/choice_wait.h"

namespace bluefern {
namespace {

// The box's keys, which its buttons stand for.
const std::string kDialBackKey = "D";
const std::string kCloseKey(1, kKeyEsc);

}  // namespace

CallWatch::CallWatch(Workspace& ws)
    : ws_(ws), listener_(ws.ui.platform.Serial(), ws.ui.platform.TimeSource()) {}

// An exception leaving a destructor would end the program, so whatever Stop throws is swallowed
// here.
CallWatch::~CallWatch() {
  try {
    listener_.Stop(params_, settings_);
  } catch (...) {
    // Leaving: the port is closed with the program whatever the modem says.
  }
}

void CallWatch::Say(const std::string& message) {
  // The screen shows no words for a failure; standard error is where a user looks.
  ErrorOutput() << "bluefern: " << message << "\n";
}

void CallWatch::StartIfWanted() {
  if (tried_) return;
  // Set before anything can throw, so a failed attempt counts too and its message is not repeated
  // at each wait.
  tried_ = true;
  Files& files = ws_.ui.platform.FileSystem();
  try {
    settings_ = LoadModemSettings(files);
    if (!settings_.CallerId) return;
    // Back to defaults first, so no value from an earlier start carries over into the load.
    params_ = ModemParams{};
    LoadModemParams(files, params_);
    rules_ = LoadBlockList(files);
    listener_.Start(params_, settings_);
  } catch (const PlatformFailure& failure) {
    Say(std::string(failure.what()) + " (incoming calls are not shown until Parms or Dial)");
  }
}

void CallWatch::Restart() {
  // With no attempt made yet, the next StartIfWanted reads the files anyway.
  if (!tried_) return;
  tried_ = false;
  if (listener_.Started()) listener_.Drop();
}

void CallWatch::Reinitialise() {
  if (!listener_.Started()) {
    Restart();  // not listening: tried again, as the message said
    return;
  }
  try {
    listener_.Reinitialise(params_, settings_);
  } catch (const PlatformFailure& failure) {
    Say(std::string(failure.what()) + " (incoming calls are not shown until Parms or Dial)");
    // tried_ stays true here, so listening is not attempted again until Restart is called.
    listener_.Drop();
  }
}

bool CallWatch::Take(const Heard& heard) {
  for (const std::string& noise : heard.noise) Say(noise);
  bool show = false;
  for (const CallStep& step : heard.steps) {
    if (!step.callerKnown) continue;
    const CallerId& caller = listener_.Call().Caller();
    std::optional<CallerEntry> entry;
    try {
      // A failed lookup leaves entry empty, and the call is still screened and logged, only
      // without a phone book name.
      entry = FindCaller(ws_.book, ws_.book.RecordCount(), caller.number, ws_.region);
    } catch (const PlatformFailure& failure) {
      Say(std::string(failure.what()) + " (the caller is not looked up in the phone book)");
    }
    HandledCall call = HandleCall(ws_.ui.platform.FileSystem(), listener_, settings_, rules_,
                                  std::move(entry), ws_.region,
                                  ws_.ui.platform.TimeSource().NowMs());
    for (const std::string& problem : call.problems) Say(problem);
    // When one batch holds several known callers, the last one decides whether a box is shown.
    show = !call.blocked;
    // Also clears the previous call's entry when this caller is not in the phone book.
    if (show) shown_ = call.entry;
  }
  if (heard.gone) {
    Say("the modem on " + listener_.Device() +
        " went away (unplugged or switched off); incoming calls are shown again after Parms "
        "or Dial");
    listener_.Drop();
  }
  return show;
}

bool CallWatch::Poll() {
  if (!listener_.Started()) return false;
  return Take(listener_.Listen(0));
}

void CallWatch::Draw() {
  const CallerId& caller = listener_.Call().Caller();
  DrawIncomingCallBox(ws_.ui.fb, CallerWho(caller, shown_), CallerNumberShown(caller, shown_));
}

std::optional<DialBack> CallWatch::Show(ClockTicker& ticker) {
  Platform& platform = ws_.ui.platform;
  Draw();
  for (;;) {
    std::string key;
    {
      // The guard's block ends before a key is acted on, so the pointer is hidden again when the
      // pressed button is drawn or the method returns.
      PointerShown shown(platform);
      for (;;) {
        key = UpperKey(platform.PollKey());
        if (platform.PointerPresent()) {
          PointerReading pointer = platform.MouseState();
          if (pointer.LeftAlone()) {
            // A click is turned into the button's key, so mouse and keyboard share the handling
            // below; a click elsewhere leaves the polled key as it was.
            if (kDialBackButton.rect.Contains(pointer.at)) key = kDialBackKey;
            if (kCloseCallButton.rect.Contains(pointer.at)) key = kCloseKey;
            WaitForRelease(platform);
          }
        }
        ticker.Tick(platform);
        if (!key.empty() || !listener_.Started()) break;
        Heard heard = listener_.Listen(0);
        // Checked before ended: if one batch ends the old call and reports a new one, the box is
        // redrawn for the new call instead of closing.
        bool again = Take(heard);
        bool ended = false;
        for (const CallStep& step : heard.steps) ended = ended || step.ended;
        if (again) {
          // The next call's report came before this one's rings were seen to stop.
          PointerHidden hidden(platform);
          Draw();
          continue;
        }
        if (ended || !listener_.Started()) return std::nullopt;
        platform.Idle();
      }
    }
    if (key == kCloseKey || !listener_.Started()) return std::nullopt;
    if (key == kDialBackKey) {
      const CallerId& caller = listener_.Call().Caller();
      std::string number = CallerNumberShown(caller, shown_);
      // Goes back to the outer loop, which shows the pointer again and keeps the box open.
      if (number.empty()) continue;  // nothing to dial: a private or unavailable number
      DrawButton(ws_.ui.fb, kDialBackButton, true);
      return DialBack{number, shown_ ? shown_->country : ""};
    }
  }
}

}  // namespace bluefern
