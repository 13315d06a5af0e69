/*
 * Paints the list from the phone book's page buffer and carries out movements on it. Move asks
 * PlanMove for the new state and the amount of redrawing, then repaints nothing, two rows, or the
 * whole page after loading it. BrowseState must match what is on the screen, because the two-row
 * redraw touches only the old and the new selected row.
 */
#include "main/record_list.h"

#include <string>

#include "platform/display/palette.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

constexpr int kFirstColumn = 6, kMiddleColumn = 27, kRightColumn = 48;
constexpr char kLightShade = static_cast<char>(176), kMediumShade = static_cast<char>(177);

std::string_view View(const auto& field) { return {field.data(), field.size()}; }

}  // namespace

void RecordList::DrawRow(int r, RecordNumber pageCount, int selected) {
  // List row 1 is text row 7 and list row 16 is text row 22.
  const int textRow = r + 6;
  const Colour fg = selected ? kBlack : kLightGrey, bg = selected ? kLightGrey : kBlack;
  if (r <= pageCount) {
    const PhoneRecord& entry = book_.Slot(r);
    TextAtCell(fb_, View(entry.FirstName), {textRow, kFirstColumn}, fg, bg);
    TextAtCell(fb_, View(entry.LastName), {textRow, kMiddleColumn}, fg, bg);
    TextAtCell(fb_, View(entry.Phone), {textRow, kRightColumn}, fg, bg);
    return;
  }
  const std::string wide(20, kLightShade), narrow(14, kLightShade);
  TextAtCell(fb_, wide, {textRow, kFirstColumn}, kBlue, kBlack);
  TextAtCell(fb_, narrow, {textRow, kRightColumn}, kBlue, kBlack);
  // With a pageCount of 5, row 6 is the bottom-of-file row and rows 7 to 16 are empty; with 16,
  // neither kind appears.
  if (r == pageCount + 1) {
    TextAtCell(fb_, "  (bottom of file)  ", {textRow, kMiddleColumn}, fg, bg);
  } else {
    TextAtCell(fb_, std::string(20, kMediumShade), {textRow, kMiddleColumn}, kBlue, kBlack);
  }
}

void RecordList::DrawList(RecordNumber selRow, RecordNumber pageCount) {
  for (int r = 1; r <= kPageRows; ++r) DrawRow(r, pageCount, r == selRow ? -1 : 0);
}

void RecordList::Move(Movement movement, BrowseState& state) {
  MoveResult result = PlanMove(movement, state, book_.RecordCount());
  switch (result.redraw) {
    case Redraw::kNothing:
      return;
    case Redraw::kTwoRows:
      // The old row is drawn plain first, because its number is lost once state is replaced.
      DrawRow(state.SelRow, state.PageCount, 0);
      state = result.state;
      DrawRow(state.SelRow, state.PageCount, -1);
      return;
    case Redraw::kReload:
      // The plan already knows the page count; loading fills the slots (and agrees with it).
      state = result.state;
      book_.LoadPage(state.TopRecord, state.PageCount);
      DrawList(state.SelRow, state.PageCount);
      return;
  }
}

}  // namespace bluefern
