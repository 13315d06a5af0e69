#include "reports/print_steps.h"

#include "form/record_form.h"
#include "platform/display/palette.h"
#include "reports/printed_forms.h"
#include "reports/printer_output.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

// Esc typed since the last match ends the print run; any other key is dropped.
bool EscAtMatch(QuerySession& query) {
  Platform& platform = query.ui.platform;
  platform.JobPoll();
  if (platform.PollKey() != kEscKey) return false;
  // Needed here, as ScanPhoneBook returns on kEnds without closing the files.
  platform.CloseAllFiles();
  return true;
}

void ShowPrinting(QuerySession& query) {
  TextAtCell(query.ui.fb, "Printing. Please Wait !", {6, 41}, kYellow, kBlack);
  ShowRecordFields(query.ui.fb, query.FoundEntry);
}

}  // namespace

QueryGoes ListStep(QuerySession& query) {
  if (EscAtMatch(query)) return QueryGoes::kEnds;
  ShowPrinting(query);
  LinePrinter& printer = query.ui.platform.Printer();
  // The count is the place of the entry about to print: after five it is 6, so the gap precedes
  // the sixth, and a run of exactly five sends none.
  if (query.EntriesOnPage > kEntriesPerPage) {
    query.EntriesOnPage = 1;
    PrintLines(printer, std::vector<std::string>(kPageGapLines));
  }
  PrintListEntry(printer, query.FoundEntry);
  query.EntriesOnPage += 1;
  return QueryGoes::kOn;
}

QueryGoes LabelStep(QuerySession& query) {
  if (EscAtMatch(query)) return QueryGoes::kEnds;
  ShowPrinting(query);
  PrintLines(query.ui.platform.Printer(), LabelLines(query.FoundEntry));
  return QueryGoes::kOn;
}

}  // namespace bluefern
