// The record form: one phone-book entry with all ten fields, drawn over the list panel and
// the button column. The browser's More, Change and Insert show and edit entries in it; the
// query's search form and its edit of a found entry use its frame, labels, field places and
// buttons.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kForm);

#include <array>
#include <string>

#include "platform/display/framebuffer.h"
#include "platform/display/palette.h"
#include "store/phone_record.h"
#include "toolkit/field_cycle.h"
#include "toolkit/text.h"
#include "toolkit/ui.h"

namespace bluefern {

struct FormField {
  const char* label;
  Cell labelAt;
  Cell valueAt;  // the field's first cell; it is as wide as its record field
};
// In record-field order (field k at index k - 1), which is also the editing order.
extern const std::array<FormField, kFieldCount> kFormFields;

// The form's buttons over the top of the main screen's button column: Esc, Up and Dn stand
// where the main screen's own do (and are those), Tab=Save below them.
inline constexpr CycleButtons kFormButtons = {
    {{520, 124, 584, 148}, kLightGreen, kGreen, kGreen, "Tab=Save", {524, 132}, 7},
    {{520, 75, 584, 100}, kLightRed, kRed, kRed, "Esc", {539, 83}, 9},
    {{520, 101, 552, 124}, kLightCyan, kCyan, kCyan, "Up", {528, 109}, 9},
    {{553, 101, 584, 124}, kLightCyan, kCyan, kCyan, "Dn", {560, 109}, 9},
};

// The frame and the ten labels. Pre: pointer hidden.
void DrawRecordForm(Framebuffer& fb);
// The ten values of record at their places, black on light grey. Pre: pointer hidden.
void ShowRecordFields(Framebuffer& fb, const PhoneRecord& record);
// Field k (1 to 10) of the form for the field cycle: text at its place, a mask as wide as the
// record field that takes the code page 437 letters, or printable ASCII alone for Phone.
CycleField FormCycleField(int k, std::string text);

// Edits record in the drawn form until Tab or Tab=Save (kept, returns true) or Esc (every
// field restored, returns false). Each field is stored back into record as soon as it is
// left. Returns with the pointer hidden.
bool EditRecord(Ui& ui, PhoneRecord& record);

}  // namespace bluefern
