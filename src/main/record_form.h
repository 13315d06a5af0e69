// The record form over the main screen: all ten fields of one entry, for viewing (More),
// changing (Change) and filling in a new entry (Insert). The form works on the selected
// slot of the page buffer in place; the callers write it to the phone book.
#pragma once

#include "main/paging.h"
#include "main/workspace.h"
#include "toolkit/field_cycle.h"

namespace bluefern {

class RecordForm {
 public:
  explicit RecordForm(Workspace& ws) : ws_(ws) {}

  // The frame and the ten labels. Pre: pointer hidden.
  void DrawRecordForm();
  // The ten values of page slot selRow. Pre: pointer hidden.
  void ShowRecordFields(RecordNumber selRow);
  // Edits slot selRow in the drawn form until Tab=Save (kept) or Esc (every field restored).
  // Returns with the pointer hidden.
  void EditRecord(RecordNumber selRow);
  // More: shows the slot until Esc. Returns with the pointer hidden.
  void ViewRecord(RecordNumber selRow);
  // Change: edits the selected entry, writes it back however the editing ended, repaints the
  // main screen and moves the selection down.
  void ChangeCommand(BrowseState& state);
  // Insert: a blank entry at the selected row (appended on the bottom-of-file row), edited
  // and written, then the main screen repainted and the selection moved down.
  void InsertRecord(BrowseState& state);

  static const CycleButtons& Buttons();

 private:
  void FinishEdit(BrowseState& state, RecordNumber n);

  Workspace& ws_;
};

}  // namespace bluefern
