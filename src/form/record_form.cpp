/*
 * Draws the record form and edits an entry in it: one table places the labels, the shown values
 * and the editable fields alike, and edits reach the record field by field while the field cycle
 * runs.
 */
#include "form/record_form.h"

#include "platform/display/palette.h"
#include "toolkit/field_rules.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {

// Labels are padded to 11 characters so that the values line up: column 8 + 11 = 19, and 38 + 11 =
// 49. Comment alone has its value on the row below.
const std::array<FormField, kFieldCount> kFormFields = {{
    {"First Name:", {6, 8}, {6, 19}},
    {" Last Name:", {8, 8}, {8, 19}},
    {"Address #1:", {10, 8}, {10, 19}},
    {"Address #2:", {12, 8}, {12, 19}},
    {"      City:", {14, 8}, {14, 19}},
    {"     State:", {14, 38}, {14, 49}},
    {"       Zip:", {16, 8}, {16, 19}},
    {"     Phone:", {16, 38}, {16, 49}},
    {"   Country:", {18, 8}, {18, 19}},
    {"Comment", {20, 8}, {21, 6}},
}};

void DrawRecordForm(Framebuffer& fb) {
  DrawPanel(fb, {28, 65, 597, 364}, kLightGrey, kDarkGrey, kBlack, kRed, kNoShadow);
  for (const FormField& field : kFormFields) {
    TextAtCell(fb, field.label, field.labelAt, kCyan, kBlack);
  }
}

void ShowRecordFields(Framebuffer& fb, const PhoneRecord& record) {
  for (int k = 1; k <= kFieldCount; ++k) {
    const FormField& field = kFormFields[k - 1];
    TextAtCell(fb, FieldText(record, k), field.valueAt, kBlack, kLightGrey);
  }
}

CycleField FormCycleField(int k, std::string text) {
  const FormField& place = kFormFields[k - 1];
  // Letters such as é belong in names and addresses; a number is dialled as it is typed.
  const char cell = k == kPhoneField ? kAsciiCell : kLetterCell;
  return {std::move(text), std::string(kFields[k - 1].width, cell), 0, place.valueAt};
}

bool EditRecord(Ui& ui, PhoneRecord& record) {
  // Copied before the cycle starts, since the stored hook writes into record while editing still
  // goes on.
  const PhoneRecord undo = record;
  std::array<CycleField, kFieldCount> fields;
  for (int k = 1; k <= kFieldCount; ++k) fields[k - 1] = FormCycleField(k, FieldText(record, k));
  CycleHooks hooks;
  // The hook's i counts from 0, record fields from 1: i = 0 stores field 1.
  hooks.stored = [&](int i) { AssignField(record, i + 1, fields[i].text); };
  CycleEnd end = RunFieldCycle(ui, kFormButtons, fields, hooks);
  if (end == CycleEnd::kCancelled) record = undo;
  return end == CycleEnd::kSaved;
}

}  // namespace bluefern
