// The main screen: frame, title, date strip with the running 12-hour clock, list panel and
// the button column. Other screens draw over it; their callers repaint it with
// DrawListPanel, DrawButtons and the list's DrawList.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <string>

#include "main/command_buttons.h"
#include "platform/platform.h"
#include "toolkit/clock_ticker.h"

namespace bluefern {

class MainScreen : public ClockDisplay {
 public:
  explicit MainScreen(Platform& platform) : platform_(platform), fb_(platform.Screen()) {}

  // Background, outer frame, date strip and title panel.
  void DrawFrame();
  // List panel, column headings and separators, and the dark backdrop of the button column.
  // Erases the list rows.
  void DrawListPanel();
  // The thirteen command buttons, raised.
  void DrawButtons();
  // "Date: " and the date line for today, and the "Time: " label.
  void DrawDateLine();
  // Draws one command button raised or pressed.
  void DrawCommandButton(Command command, bool pressed);

  // Also redraws the date line when the date has changed since it was drawn, so that a
  // program left running past midnight never shows yesterday beside today's time.
  void ClockRefresh(std::string& text) override;

 private:
  Platform& platform_;
  Framebuffer& fb_;
  std::string dateShown_;  // the DateString the date line was last drawn for
};

}  // namespace bluefern
