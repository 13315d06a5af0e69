/*
 * Asks before erasing the selected entry and changes the phone book only on Yes. After the erase
 * the book is opened again and its page loaded into state, both before the repaint, which follows
 * either answer because the dialog covers the list.
 */
#include "main/erase_entry.h"

#include "platform/display/palette.h"
#include "toolkit/choice_wait.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

const DialogButton kAnswers[] = {
    {{{419, 270, 469, 300}, kLightGreen, kGreen, kBlack, "Yes", {430, 281}, 10, Point{430, 289}},
     "Y"},
    {{{470, 270, 520, 300}, kLightRed, kRed, kBlack, "Esc", {481, 281}, 10}, "\x1b"},
};
// The position of Yes in kAnswers, compared with what ChooseButton returns; reordering the buttons
// means changing it.
constexpr int kYes = 0;

}  // namespace

void EraseEntry(Workspace& ws, BrowseState& state) {
  Framebuffer& fb = ws.ui.fb;
  DrawPanel(fb, {80, 250, 540, 320}, kLightRed, kDarkGrey, kBrown, kYellow, kBlack);
  DrawPanel(fb, {409, 260, 530, 310}, kLightGrey, kDarkGrey, kBlack, kRed, kNoShadow);
  TextAt(fb, "Continue with this Erase ?", {140, 280}, kWhite, kBrown);
  if (ChooseButton(ws.ui.platform, kAnswers, PressRule::kActsAtOnce) == kYes) {
    ws.book.EraseRecord(state.SelectedRecord());
    ws.book.OpenPhoneBook(state.TopRecord);
    ws.book.LoadPage(state.TopRecord, state.PageCount);
  }
  ws.RepaintMainScreen(state);
}

}  // namespace bluefern
