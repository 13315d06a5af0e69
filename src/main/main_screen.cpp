#include "main/main_screen.h"

#include "main/date_line.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {

void MainScreen::DrawFrame() {
  fb_.FillBox(0, 0, 640, 475, 1);
  DrawPanel(fb_, 9, 10, 625, 460, 11, 8, 9, 9, 0);
  DrawPanel(fb_, 26, 21, 602, 44, 8, 11, 1, 1, kNoShadow);
  DrawPanel(fb_, 40, 390, 590, 430, 7, 8, 0, 12, 1);
  TextAt(fb_, "bluefern", 90, 402, 15, 0);
  TextAt(fb_, "PLUS", 160, 402, 14, 0);
  int x = 200, y = 402;
  TextStep(fb_, "(tm)", x, y, 8, 0, 6);
  TextAt(fb_, "V2.0", 240, 402, 7, 0);
  TextAt(fb_, "Phone Book/Dialer", 340, 402, 3, 0);
}

void MainScreen::DrawListPanel() {
  DrawPanel(fb_, 18, 55, 607, 374, 12, 8, 6, 14, 1);
  DrawPanel(fb_, 28, 65, 500, 364, 7, 8, 0, 4, kNoShadow);
  fb_.DrawLine(35, 92, 493, 92, 4);
  fb_.DrawLine(203, 92, 203, 356, 4);
  fb_.DrawLine(371, 92, 371, 356, 4);
  struct Heading {
    const char* text;
    int x;
  };
  for (Heading heading :
       {Heading{"First Name", 40}, Heading{"Last Name", 210}, Heading{"Phone", 380}}) {
    int x = heading.x, y = 80;
    TextStep(fb_, heading.text, x, y, 10, 0, 11);
  }
  DrawPanel(fb_, 510, 65, 597, 364, 7, 8, 0, 1, kNoShadow);
}

void MainScreen::DrawButtons() {
  for (const CommandButton& button : kCommandButtons) DrawButton(fb_, button.look, false);
}

void MainScreen::DrawCommandButton(Command command, bool pressed) {
  DrawButton(fb_, ButtonFor(command).look, pressed);
}

void MainScreen::DrawDateLine() {
  TextAt(fb_, "Date: ", 235, 24, 15, 1);
  TextAt(fb_, DateLineText(platform_.DateString()), 280, 24, 7, 1);
  TextAt(fb_, "Time: ", 66, 24, 15, 1);
}

void MainScreen::ClockRefresh(std::string& text) {
  text = TwelveHourClock(platform_.TimeString());
  platform_.MouseHide();
  TextAt(fb_, text, 109, 25, 7, 1);
  platform_.MouseShow();
}

}  // namespace bluefern
