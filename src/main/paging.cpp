/*
 * Works out where a movement leaves the list: inside the page only the selected row changes, while
 * at its edge the first entry shifts and the page count is recomputed from it.
 */
#include "main/paging.h"

#include <algorithm>

namespace bluefern {

RecordNumber PageCountFor(RecordNumber topRecord, RecordNumber recordCount) {
  return std::clamp<RecordNumber>(recordCount - topRecord + 1, 0, kPageRows);
}

MoveResult PlanMove(Movement movement, const BrowseState& state, RecordNumber recordCount) {
  BrowseState next = state;
  auto reload = [&]() {
    next.PageCount = PageCountFor(next.TopRecord, recordCount);
    return MoveResult{next, Redraw::kReload};
  };
  auto select = [&](RecordNumber row) {
    next.SelRow = row;
    return MoveResult{next, Redraw::kTwoRows};
  };
  const MoveResult nothing{state, Redraw::kNothing};
  switch (movement) {
    case Movement::kUp:
      if (state.SelRow > 1) return select(state.SelRow - 1);
      if (state.TopRecord > 1) {
        next.TopRecord -= 1;
        return reload();
      }
      return nothing;
    case Movement::kDown:
      if (state.SelRow < kPageRows) {
        return state.PageCount >= state.SelRow ? select(state.SelRow + 1) : nothing;
      }
      // With 20 entries the top stops at 6, where fifteen entries leave row 16 for the
      // bottom-of-file row.
      if (state.TopRecord + kPageRows <= recordCount + 1) {
        next.TopRecord += 1;
        return reload();
      }
      return nothing;
    case Movement::kPgUp:
      if (state.TopRecord > 1) {
        // A step of 15 keeps one entry in view: the old top lands on row 16, unless the start cuts
        // the step short.
        next.TopRecord = std::max<RecordNumber>(state.TopRecord - 15, 1);
        return reload();
      }
      if (state.SelRow > 1) return select(1);
      return nothing;
    case Movement::kPgDn:
      if (state.TopRecord + kPageRows < recordCount + 2) {
        next.TopRecord += 15;
        MoveResult result = reload();
        // With 20 entries, paging from top 1 to 16 leaves five, so a selection on row 16 moves up
        // to row 6.
        if (result.state.PageCount + 1 < result.state.SelRow) {
          result.state.SelRow = result.state.PageCount + 1;
        }
        return result;
      }
      if (state.SelRow <= state.PageCount) return select(state.PageCount + 1);
      return nothing;
  }
  return nothing;
}

}  // namespace bluefern
