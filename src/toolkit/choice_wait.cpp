/*
 * Runs a dialog's choice from drawing to pressed button. ChooseButton draws the row and turns it
 * into a parallel list of Choices, so the index WaitForChoice returns also picks the button to
 * show pressed. The wait itself polls key and pointer together, once a round.
 */
#include "toolkit/choice_wait.h"

#include <vector>

#include "platform/display/keys.h"
#include "platform/display/pointer_guard.h"

namespace bluefern {

void WaitForRelease(Platform& platform) {
  while (platform.MouseState().buttons != 0) platform.IdleWhileHeld();
}

int WaitForChoice(Platform& platform, std::span<const Choice> choices, PressRule rule,
                  ClockTicker* ticker) {
  for (;;) {
    std::string key = UpperKey(platform.PollKey());
    if (platform.PointerPresent()) {
      PointerReading pointer = platform.MouseState();
      if (pointer.LeftAlone()) {
        int hit = -1;
        for (std::size_t i = 0; i < choices.size() && hit < 0; ++i) {
          if (choices[i].zone.Contains(pointer.at)) hit = static_cast<int>(i);
        }
        // The hit is settled before this wait, so where the button is let go does not matter; a
        // press that missed every zone is waited out too.
        if (rule == PressRule::kWaitedOut) WaitForRelease(platform);
        if (hit >= 0) return hit;
      }
    }
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (!key.empty() && key == choices[i].key) return static_cast<int>(i);
    }
    if (ticker) ticker->Tick(platform);
    if (key.empty()) platform.Idle();
  }
}

int ChooseButton(Platform& platform, std::span<const DialogButton> buttons, PressRule rule,
                 ClockTicker* ticker) {
  Framebuffer& fb = platform.Screen();
  std::vector<Choice> choices;
  for (const DialogButton& button : buttons) {
    DrawButton(fb, button.look, false);
    choices.push_back({button.key, button.zone.value_or(button.look.rect)});
  }
  int chosen = 0;
  {
    // The scope ends the guard before the pressed button is drawn, since drawing is done with the
    // pointer hidden.
    PointerShown shown(platform);
    chosen = WaitForChoice(platform, choices, rule, ticker);
  }
  DrawButton(fb, buttons[chosen].look, true);
  if (rule == PressRule::kActsAtOnce) WaitForRelease(platform);
  return chosen;
}

}  // namespace bluefern
