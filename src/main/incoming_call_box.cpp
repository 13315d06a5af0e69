/*
 * Draws the incoming call box from back to front: the panel, then the lines of text, then both
 * buttons raised. It keeps no state and waits for no answer.
 */
#include "main/incoming_call_box.h"

#include "platform/display/palette.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

constexpr int kTextX = kIncomingTextX;
// As many glyphs as fit between the text's start and the box's inner outline.
constexpr std::size_t kTextCharacters = (kIncomingCallBox.right - 16 - kTextX) / kCellWidth;

// Text too long for the box is cut, not wrapped: from 100 to 16 pixels short of the right edge at
// 540 there are 424 pixels, and kTextCharacters is that width in whole cells. An empty text is
// allowed.
void Line(Framebuffer& fb, const std::string& text, int y, Colour colour) {
  TextAt(fb, text.substr(0, kTextCharacters), {kTextX, y}, colour, kNoColour);
}

}  // namespace

const Button kDialBackButton = {{90, 280, 300, 310}, kWhite, kLightGrey, kBlack,
                                "Dial back", {150, 291}, 10, Point{150, 301}};
const Button kCloseCallButton = {{310, 280, 520, 310}, kWhite, kLightGrey, kBlack,
                                 "Esc  Close", {365, 291}, 9};

void DrawIncomingCallBox(Framebuffer& fb, const std::string& who, const std::string& number) {
  DrawPanel(fb, kIncomingCallBox, kLightRed, kDarkGrey, kBrown, kBlack, kBlack);
  Line(fb, "Incoming call", kIncomingTitleY, kYellow);
  Line(fb, who, kIncomingWhoY, kBlack);
  if (!number.empty()) Line(fb, number, kIncomingNumberY, kBlack);
  DrawButton(fb, kDialBackButton, false);
  DrawButton(fb, kCloseCallButton, false);
}

}  // namespace bluefern
