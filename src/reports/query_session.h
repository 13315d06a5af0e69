// The state of one query, from its destination dialog to its end, shared by the dialogs, the
// search form, the scan, the match browser and the print steps; and the ways a step hands
// control on.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kReports);

#include <optional>

#include "numbers/region.h"
#include "platform/platform.h"
#include "reports/search_text.h"
#include "store/phone_book.h"
#include "store/phone_record.h"
#include "toolkit/clock_ticker.h"
#include "toolkit/ui.h"

namespace bluefern {

// Where the matches go; the value is the key that chose it.
enum class Destination : char { kScreen = 'S', kPrinter = 'P', kLabels = 'L' };

// What a step of the scan leaves to the scan: the next entry, or the end of the query.
enum class QueryGoes { kOn, kEnds };

inline constexpr const char* kEscKey = "\x1b";

struct QuerySession {
  QuerySession(Ui& ui, int& failureFlag, const std::optional<Region>& from)
      : ui(ui),
        FailureFlag(failureFlag),
        from(from),
        ticker(ui.clock),
        book(ui.platform.FileSystem()) {}

  Ui& ui;
  int& FailureFlag;                   // handed on to the dialing, never read here
  const std::optional<Region>& from;  // where the user dials from, for the dialing
  ClockTicker ticker;  // the last time seen of the query's choice waits
  Destination destination = Destination::kScreen;
  SearchText search;  // trimmed once saved
  int EditMode = 0;   // 1 while the form edits a found entry
  PhoneBook book;     // the query's own handle on the phone book
  PhoneRecord FoundEntry{};
  RecordNumber ScanRecord = 0;  // the entry read last, from 1
  RecordNumber ScanCount = 0;   // the entries there were when the scan started
  int EntriesOnPage = 1;        // the next list entry's place on the printed page, 1 to 6
};

}  // namespace bluefern
