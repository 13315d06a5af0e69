/*
 * Shows one page slot as a form and edits it in place. Field texts are copied from the slot into
 * the cycle's fields, and a callback assigns them back; FinishEdit then writes the slot to the
 * phone book. Commands draw the frame and values before EditRecord, which itself draws neither.
 */
#include "main/record_form.h"

#include <array>
#include <string>

#include "toolkit/panel.h"
#include "toolkit/pointer_wait.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

struct FormField {
  const char* label;
  int labelRow, labelCol;
  int valueRow, valueCol;
};

// In record-field order, which is also the editing order.
constexpr std::array<FormField, kFieldCount> kFormFields = {{
    {"First Name:", 6, 8, 6, 19},
    {" Last Name:", 8, 8, 8, 19},
    {"Address #1:", 10, 8, 10, 19},
    {"Address #2:", 12, 8, 12, 19},
    {"      City:", 14, 8, 14, 19},
    {"     State:", 14, 38, 14, 49},
    {"       Zip:", 16, 8, 16, 19},
    {"     Phone:", 16, 38, 16, 49},
    {"   Country:", 18, 8, 18, 19},
    {"Comment", 20, 8, 21, 6},
}};

const CycleButtons kFormButtons = {
    {{520, 124, 584, 148}, 10, 2, 2, "Tab=Save", 524, 132, 7},
    {{520, 75, 584, 100}, 12, 4, 4, "Esc", 539, 83, 9},
    {{520, 101, 552, 124}, 11, 3, 3, "Up", 528, 109, 9},
    {{553, 101, 584, 124}, 11, 3, 3, "Dn", 560, 109, 9},
};

}  // namespace

const CycleButtons& RecordForm::Buttons() { return kFormButtons; }

void RecordForm::DrawRecordForm() {
  DrawPanel(ws_.fb, 28, 65, 597, 364, 7, 8, 0, 4, kNoShadow);
  for (const FormField& field : kFormFields) {
    TextAtCell(ws_.fb, field.label, field.labelRow, field.labelCol, 3, 0);
  }
}

void RecordForm::ShowRecordFields(RecordNumber selRow) {
  const PhoneRecord& record = ws_.book.Slot(selRow);
  for (int k = 1; k <= kFieldCount; ++k) {
    const FormField& field = kFormFields[k - 1];
    TextAtCell(ws_.fb, FieldText(record, k), field.valueRow, field.valueCol, 0, 7);
  }
}

void RecordForm::EditRecord(RecordNumber selRow) {
  PhoneRecord& record = ws_.book.Slot(selRow);
  // The callback below changes the slot itself, so Esc needs this copy of the whole record taken
  // beforehand.
  const PhoneRecord undo = record;
  std::array<CycleField, kFieldCount> fields;
  for (int k = 1; k <= kFieldCount; ++k) {
    const FormField& place = kFormFields[k - 1];
    // The mask is one '#' per character of the field's width: a width of 3 gives "###".
    fields[k - 1] = {FieldText(record, k), std::string(kFields[k - 1].width, '#'), 0,
                     place.valueRow, place.valueCol};
  }
  // The cycle counts fields from 0 and AssignField from 1, so i = 0 assigns First Name.
  CycleEnd end = RunFieldCycle(ws_.platform, ws_.editor, ws_.MousePresent, kFormButtons, fields,
                               [&](int i) { AssignField(record, i + 1, fields[i].text); });
  if (end == CycleEnd::kCancelled) record = undo;
}

void RecordForm::ViewRecord(RecordNumber selRow) {
  DrawRecordForm();
  ShowRecordFields(selRow);
  DrawButton(ws_.fb, kFormButtons.esc, false);
  ws_.platform.MouseShow();
  const Choice escOnly[] = {{"\x1b", kFormButtons.esc.rect}};
  WaitForChoice(ws_.platform, ws_.MousePresent, escOnly);
  ws_.platform.MouseHide();
  DrawButton(ws_.fb, kFormButtons.esc, true);
  WaitForRelease(ws_.platform);
}

void RecordForm::ChangeCommand(BrowseState& state) {
  DrawRecordForm();
  ShowRecordFields(state.SelRow);
  FinishEdit(state, state.SelectedRecord());
}

void RecordForm::InsertRecord(BrowseState& state) {
  // Taken before the reload, so the gap and the later write use the same entry number.
  const RecordNumber p = state.SelectedRecord();
  ws_.book.InsertBlank(p, state.RecordCount);
  state.RecordCount += 1;
  ws_.book.Slot(state.SelRow) = BlankRecord;
  // Rereads the page because entries from p on have moved one place; it also updates PageCount,
  // which DrawList needs to show the new row as an entry.
  ws_.book.LoadPage(state.TopRecord, state.RecordCount, state.PageCount);
  ws_.list.DrawList(state.SelRow, state.PageCount);
  DrawRecordForm();
  ShowRecordFields(state.SelRow);
  FinishEdit(state, p);
}

void RecordForm::FinishEdit(BrowseState& state, RecordNumber n) {
  EditRecord(state.SelRow);
  // Written however the editing ended: after Esc the entry goes back unchanged.
  ws_.book.WriteRecord(n, ws_.book.Slot(state.SelRow));
  // Repaints first: MoveDown may redraw just two rows, or nothing, and would leave the form on the
  // screen.
  ws_.RepaintMainScreen(state);
  ws_.list.MoveDown(state);
}

}  // namespace bluefern
