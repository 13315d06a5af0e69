/*
 * Paints the fixed parts of the main screen at set pixel positions and keeps its date and clock
 * current. Each part is painted from back to front, panels before the lines and text on them, so
 * calls that cover the same area cannot be swapped. The one thing remembered between calls is
 * dateShown_, which DrawDateLine sets and ClockRefresh compares with today's date.
 */
#include "main/main_screen.h"

#include "main/date_line.h"
#include "platform/display/palette.h"
#include "platform/display/pointer_guard.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {

void MainScreen::DrawFrame() {
  fb_.FillBox({0, 0, 640, 475}, kBlue);
  DrawPanel(fb_, {9, 10, 625, 460}, kLightCyan, kDarkGrey, kLightBlue, kLightBlue, kBlack);
  DrawPanel(fb_, {26, 21, 602, 44}, kDarkGrey, kLightCyan, kBlue, kBlue, kNoShadow);
  DrawPanel(fb_, {40, 390, 590, 430}, kLightGrey, kDarkGrey, kBlack, kLightRed, kBlue);
  TextAt(fb_, "bluefern", {90, 402}, kWhite, kBlack);
  TextAt(fb_, "PLUS", {160, 402}, kYellow, kBlack);
  Point at{200, 402};
  TextStep(fb_, "(tm)", at, {8, 0}, kBrown);
  TextAt(fb_, "V2.0", {240, 402}, kLightGrey, kBlack);
  TextAt(fb_, "Phone Book/Dialer", {340, 402}, kCyan, kBlack);
}

void MainScreen::DrawListPanel() {
  DrawPanel(fb_, {18, 55, 607, 374}, kLightRed, kDarkGrey, kBrown, kYellow, kBlue);
  DrawPanel(fb_, {28, 65, 500, 364}, kLightGrey, kDarkGrey, kBlack, kRed, kNoShadow);
  fb_.DrawLine({35, 92}, {493, 92}, kRed);
  // The two separators stand 168 pixels apart, and the headings below are placed by them: "Last
  // Name" at 210 starts 7 pixels after 203, "Phone" at 380 starts 9 after 371. Move them together.
  fb_.DrawLine({203, 92}, {203, 356}, kRed);
  fb_.DrawLine({371, 92}, {371, 356}, kRed);
  struct Heading {
    const char* text;
    Point at;
  };
  for (Heading heading : {Heading{"First Name", {40, 80}}, Heading{"Last Name", {210, 80}},
                          Heading{"Phone", {380, 80}}}) {
    TextStep(fb_, heading.text, heading.at, {10, 0}, kLightCyan);
  }
  DrawPanel(fb_, {510, 65, 597, 364}, kLightGrey, kDarkGrey, kBlack, kBlue, kNoShadow);
}

void MainScreen::DrawButtons() {
  for (const CommandButton& button : kCommandButtons) DrawButton(fb_, button.look, false);
}

void MainScreen::DrawCommandButton(Command command, bool pressed) {
  DrawButton(fb_, ButtonFor(command).look, pressed);
}

void MainScreen::DrawDateLine() {
  // The date is read once and the line drawn from the stored copy, so what is shown and what is
  // remembered agree even when midnight falls in between.
  dateShown_ = platform_.DateString();
  TextAt(fb_, "Date: ", {235, 24}, kWhite, kBlue);
  TextAt(fb_, DateLineText(dateShown_), {280, 24}, kLightGrey, kBlue);
  TextAt(fb_, "Time: ", {66, 24}, kWhite, kBlue);
}

void MainScreen::ClockRefresh(std::string& text) {
  text = TwelveHourClock(platform_.TimeString());
  PointerHidden hidden(platform_);
  if (platform_.DateString() != dateShown_) {
    // No date line is longer than 31 characters; a shorter new one must not leave a tail.
    fb_.FillBox({280, 24, 280 + 8 * 31 - 1, 39}, kBlue);
    DrawDateLine();
  }
  // Drawn last because DrawDateLine redraws the "Time: " label: six characters of 8 pixels from 66
  // reach to 113, past the clock's start at 109.
  TextAt(fb_, text, {109, 25}, kLightGrey, kBlue);
}

}  // namespace bluefern
