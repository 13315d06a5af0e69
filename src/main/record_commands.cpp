#include "main/record_commands.h"

#include "form/record_form.h"
#include "toolkit/choice_wait.h"

namespace bluefern {
namespace {

// Edits slot SelRow in the drawn form, writes it as entry n however the editing ended (after
// Esc it goes back unchanged), repaints the main screen and moves the selection down.
void EditAndWrite(Workspace& ws, BrowseState& state, RecordNumber n) {
  PhoneRecord& slot = ws.book.Slot(state.SelRow);
  EditRecord(ws.ui, slot);
  ws.book.WriteRecord(n, slot);
  ws.RepaintMainScreen(state);
  ws.list.MoveDown(state);
}

}  // namespace

void ViewRecord(Workspace& ws, RecordNumber selRow) {
  DrawRecordForm(ws.ui.fb);
  ShowRecordFields(ws.ui.fb, ws.book.Slot(selRow));
  const DialogButton escOnly[] = {{kFormButtons.esc, "\x1b"}};
  ChooseButton(ws.ui.platform, escOnly, PressRule::kWaitedOut);
}

void ChangeCommand(Workspace& ws, BrowseState& state) {
  DrawRecordForm(ws.ui.fb);
  ShowRecordFields(ws.ui.fb, ws.book.Slot(state.SelRow));
  EditAndWrite(ws, state, state.SelectedRecord());
}

void InsertRecord(Workspace& ws, BrowseState& state) {
  const RecordNumber p = state.SelectedRecord();
  ws.book.InsertBlank(p);
  ws.book.Slot(state.SelRow) = BlankRecord;
  ws.book.LoadPage(state.TopRecord, state.PageCount);
  ws.list.DrawList(state.SelRow, state.PageCount);
  DrawRecordForm(ws.ui.fb);
  ShowRecordFields(ws.ui.fb, ws.book.Slot(state.SelRow));
  EditAndWrite(ws, state, p);
}

}  // namespace bluefern
