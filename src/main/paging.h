// The browsing state of the list and the four movement commands as pure decisions, so that
// the paging rules can be checked without a screen or a file. The number of entries is the
// phone book's (PhoneBook::RecordCount); the decisions are given it.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include "store/phone_book.h"

namespace bluefern {

// Row r (1 to 16) shows entry TopRecord + r - 1 for r <= PageCount; row PageCount + 1 is
// the bottom-of-file row; rows below it are empty.
struct BrowseState {
  RecordNumber SelRow = 1;
  RecordNumber PageCount = 0;
  RecordNumber TopRecord = 1;

  bool EntrySelected() const { return SelRow <= PageCount; }
  RecordNumber SelectedRecord() const { return TopRecord + SelRow - 1; }
  bool operator==(const BrowseState&) const = default;
};

// How many rows a page from topRecord fills, as LoadPage will find it.
RecordNumber PageCountFor(RecordNumber topRecord, RecordNumber recordCount);

enum class Movement { kUp, kDown, kPgUp, kPgDn };

// What a movement does to the screen: nothing, the selection bar moved within the page
// (two rows redrawn), or a new page loaded and the whole list redrawn.
enum class Redraw { kNothing, kTwoRows, kReload };

struct MoveResult {
  BrowseState state;
  Redraw redraw;
};

// What movement does to state in a phone book of recordCount entries.
MoveResult PlanMove(Movement movement, const BrowseState& state, RecordNumber recordCount);

}  // namespace bluefern
