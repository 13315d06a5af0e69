#include "main/erase_entry.h"

#include "toolkit/button.h"
#include "toolkit/panel.h"
#include "toolkit/pointer_wait.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

const Button kYesButton = {{419, 270, 469, 300}, 10, 2, 0, "Yes", 430, 281, 10, 430, 289};
const Button kEscButton = {{470, 270, 520, 300}, 12, 4, 0, "Esc", 481, 281, 10};

}  // namespace

void EraseEntry(Workspace& ws, BrowseState& state) {
  Framebuffer& fb = ws.fb;
  DrawPanel(fb, 80, 250, 540, 320, 12, 8, 6, 14, 0);
  DrawPanel(fb, 409, 260, 530, 310, 7, 8, 0, 4, kNoShadow);
  DrawButton(fb, kYesButton, false);
  DrawButton(fb, kEscButton, false);
  TextAt(fb, "Continue with this Erase ?", 140, 280, 15, 6);
  ws.platform.MouseShow();

  const Choice answers[] = {{"Y", kYesButton.rect}, {"\x1b", kEscButton.rect}};
  const bool confirmed = WaitForChoice(ws.platform, ws.MousePresent, answers) == 0;
  ws.platform.MouseHide();
  if (confirmed) {
    DrawButton(fb, kYesButton, true);
    ws.book.EraseRecord(state.SelectedRecord(), state.RecordCount);
    state.RecordCount -= 1;
    ws.book.OpenPhoneBook(state.TopRecord, state.RecordCount);
    ws.book.LoadPage(state.TopRecord, state.RecordCount, state.PageCount);
  } else {
    DrawButton(fb, kEscButton, true);
  }
  WaitForRelease(ws.platform);
  ws.RepaintMainScreen(state);
}

}  // namespace bluefern
