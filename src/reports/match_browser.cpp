#include "reports/match_browser.h"

#include "form/record_form.h"
#include "modem/dial_number.h"
#include "platform/standard_output.h"
#include "platform/display/palette.h"
#include "reports/printer_output.h"
#include "reports/search_form.h"
#include "toolkit/choice_wait.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

// In the order the zones are tested. Dial, Next and Edit take clicks one pixel further
// right than their faces reach.
const DialogButton kBrowserButtons[] = {
    {{{520, 75, 584, 100}, kLightRed, kRed, kRed, "Esc", {539, 83}, 9}, kEscKey},
    {{{520, 153, 584, 178}, kLightCyan, kCyan, kCyan, "Print", {531, 160}, 9, Point{531, 168}, 7},
     "P"},
    {{{520, 127, 584, 152}, kLightCyan, kCyan, kCyan, "Dial", {536, 135}, 9, Point{536, 143}},
     "D",
     Rect{520, 127, 585, 152}},
    {{{520, 101, 584, 126}, kLightCyan, kCyan, kCyan, "Next", {536, 109}, 9, Point{536, 117}},
     "N",
     Rect{520, 101, 585, 126}},
    {{{520, 179, 584, 201}, kLightGreen, kGreen, kGreen, "Edit", {531, 185}, 9, Point{531, 194}, 7},
     "E",
     Rect{520, 179, 585, 201}},
};
// Indexes into kBrowserButtons: the two lists must keep the same order, or a click runs another
// button's action.
enum Choice { kEsc, kPrint, kDial, kNext, kEdit };

void ShowMatch(QuerySession& query) {
  Framebuffer& fb = query.ui.fb;
  ShowRecordFields(fb, query.FoundEntry);
  TextAtCell(fb, "Record Number #", {6, 43}, kRed, kBlack);
  TextAtCell(fb, " " + std::to_string(query.ScanRecord), {6, 58}, kLightRed, kBlack);
  // True only for the book's last record, not the last match: with 10 records and the final match
  // at 8 the text does not appear.
  if (query.ScanRecord == query.ScanCount) TextAtCell(fb, "End Of File", {8, 46}, kYellow, kBlack);
}

}  // namespace

QueryGoes MatchBrowser(QuerySession& query) {
  ShowMatch(query);
  Platform& platform = query.ui.platform;
  int choice = ChooseButton(platform, kBrowserButtons, PressRule::kWaitedOut, &query.ticker);
  switch (choice) {
    case kNext:
      return QueryGoes::kOn;
    case kPrint:
      PrintListEntry(platform.Printer(), query.FoundEntry);
      DrawButton(query.ui.fb, kBrowserButtons[kNext].look, true);
      return QueryGoes::kOn;
    case kDial: {
      platform.CloseAllFiles();
      const PhoneRecord& entry = query.FoundEntry;
      std::string number(entry.Phone.begin(), entry.Phone.end());
      DialNumber(query.ui, query.FailureFlag, number, query.from,
                 std::string_view(entry.Country.data(), entry.Country.size()));
      return QueryGoes::kEnds;
    }
    case kEdit:
      platform.CloseAllFiles();
      // Refused before the form, so that nothing is typed for a change that cannot be made.
      if (!query.book.ReadOnly().empty()) {
        ErrorOutput() << "bluefern: Edit refused: " << kPhoneBookName << " is read-only ("
                      << query.book.ReadOnly() << "); make it writable to change it\n";
        return QueryGoes::kEnds;
      }
      EditFoundEntry(query);
      return QueryGoes::kEnds;
    default:
      platform.CloseAllFiles();
      return QueryGoes::kEnds;
  }
}

}  // namespace bluefern
