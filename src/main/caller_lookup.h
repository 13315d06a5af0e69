// Who is calling, from the phone book: the entry whose Phone is the number the network
// reported (numbers/caller_number.h), and what is said of a caller in the box, in the log and
// on the --watch line, from the entry or else from the network's report.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <optional>
#include <string>

#include "modem/call_log.h"
#include "modem/caller_id.h"
#include "numbers/region.h"
#include "store/phone_book.h"

namespace bluefern {

struct CallerEntry {
  RecordNumber record = 0;
  std::string name;   // first and last name, in code page 437 as stored
  std::string phone;  // the Phone field as written
  std::string country;  // the Country field, which says how the number is written
};

// The first of the first count entries of the open book whose Phone is the reported number.
std::optional<CallerEntry> FindCaller(const PhoneBook& book, RecordNumber count,
                                      const CallerNumber& number,
                                      const std::optional<Region>& from);
// The same in VEDIROZ.DAT, opened for the look and closed again; none while there is none.
std::optional<CallerEntry> FindCallerInFile(Files& files, const CallerNumber& number,
                                            const std::optional<Region>& from);

// Who the caller is, in words: the entry's name, else the network's name, else what the
// network said instead: "Private number", "Number unavailable", "Unknown caller".
std::string CallerWho(const CallerId& caller, const std::optional<CallerEntry>& entry);
// The caller's number as shown: the entry's Phone, else the digits reported, else "".
std::string CallerNumberShown(const CallerId& caller, const std::optional<CallerEntry>& entry);

// Text of the phone book (code page 437) as UTF-8, for what leaves the program.
std::string Utf8OfEntryText(const std::string& text);

// The call's line for the log, at the time given ("2026-12-31T21:43:03").
LoggedCall LogOf(const std::string& when, const CallerId& caller,
                 const std::optional<CallerEntry>& entry, const std::string& done);
// "2026-12-31T21:43:03" for civil milliseconds.
std::string IsoTime(std::int64_t civilMs);

}  // namespace bluefern
