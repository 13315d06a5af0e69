// The sixteen-row list of the main screen: drawing rows and carrying out the movement
// commands on the phone book's page buffer.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include "main/paging.h"
#include "platform/display/framebuffer.h"
#include "store/phone_book.h"

namespace bluefern {

class RecordList {
 public:
  RecordList(Framebuffer& fb, PhoneBook& book) : fb_(fb), book_(book) {}

  // Row r (1 to 16): an entry, the bottom-of-file row or an empty row; selected is -1 for the
  // selected look, 0 for the plain one.
  void DrawRow(int r, RecordNumber pageCount, int selected);
  // Rows 1 to 16, row selRow selected.
  void DrawList(RecordNumber selRow, RecordNumber pageCount);

  void MoveUp(BrowseState& state) { Move(Movement::kUp, state); }
  void MoveDown(BrowseState& state) { Move(Movement::kDown, state); }
  void PageUp(BrowseState& state) { Move(Movement::kPgUp, state); }
  void PageDown(BrowseState& state) { Move(Movement::kPgDn, state); }

 private:
  void Move(Movement movement, BrowseState& state);

  Framebuffer& fb_;
  PhoneBook& book_;
};

}  // namespace bluefern
