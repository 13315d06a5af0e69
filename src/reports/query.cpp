#include "reports/query.h"

#include <vector>

#include "reports/match_browser.h"
#include "reports/print_steps.h"
#include "reports/query_dialogs.h"
#include "reports/search_form.h"

namespace bluefern {
namespace {

// Entries are read from the file this many at a time; a scan is one pass in file order all
// the same.
constexpr RecordNumber kScanBlock = 512;

QueryGoes Deliver(QuerySession& query) {
  switch (query.destination) {
    case Destination::kScreen:
      return MatchBrowser(query);
    case Destination::kPrinter:
      return ListStep(query);
    case Destination::kLabels:
      return LabelStep(query);
  }
  return QueryGoes::kEnds;
}

}  // namespace

void ScanPhoneBook(QuerySession& query) {
  query.ScanRecord = 0;
  query.EntriesOnPage = 1;
  query.ScanCount = query.book.OpenAsItIs();
  const PhoneSearch phone(query.search[kPhoneField - 1], query.from);
  std::vector<PhoneRecord> block;
  RecordNumber blockFirst = 1;
  for (;;) {
    query.ScanRecord += 1;
    if (query.ScanRecord > query.ScanCount) {
      query.ui.platform.CloseAllFiles();
      return;
    }
    RecordNumber index = query.ScanRecord - blockFirst;
    if (block.empty() || index >= static_cast<RecordNumber>(block.size())) {
      blockFirst = query.ScanRecord;
      index = 0;
      block.resize(static_cast<std::size_t>(
          std::min<RecordNumber>(kScanBlock, query.ScanCount - query.ScanRecord + 1)));
      query.book.ReadRecords(blockFirst, block);
    }
    if (!EntryMatches(block[static_cast<std::size_t>(index)], query.search, &phone)) continue;
    query.FoundEntry = block[static_cast<std::size_t>(index)];
    if (Deliver(query) == QueryGoes::kEnds) return;
  }
}

void RunQuery(Ui& ui, int& FailureFlag, const std::optional<Region>& from) {
  QuerySession query(ui, FailureFlag, from);
  ui.platform.MouseReset();
  std::optional<Destination> destination = AskDestination(query);
  if (destination) {
    query.destination = *destination;
    if (query.destination == Destination::kLabels) OfferTestLabels(query);
    if (RunSearchForm(query)) ScanPhoneBook(query);
  }
  // Test labels followed by Esc in the search form leave a print run open; it ends with the
  // query all the same.
  ui.platform.CloseAllFiles();
}

}  // namespace bluefern
