// The main screen: frame, title, date strip with the running 12-hour clock, list panel and
// the button column. Other screens draw over it; their callers repaint it with
// DrawListPanel, DrawButtons and the list's DrawList.
#pragma once

#include <string>

#include "main/command_buttons.h"
#include "platform/platform.h"
#include "toolkit/clock_display.h"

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

  void ClockRefresh(std::string& text) override;

 private:
  Platform& platform_;
  Framebuffer& fb_;
};

}  // namespace bluefern
