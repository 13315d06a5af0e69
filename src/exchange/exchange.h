// Import and export: the whole phone book written as vCard or CSV, and the entries of vCard
// and CSV files appended to it in one crash-safe rewrite, so that an import that fails
// anywhere adds nothing. A vdir (a folder of one vCard file per contact) is synced instead,
// both ways or one (sync.h).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/vcard_format.h"
#include "numbers/region.h"
#include "platform/files/files.h"
#include "store/phone_book.h"

namespace bluefern {

enum class ExchangeFormat { kVCard, kCsv };

// A file that is neither vCard nor CSV with a header naming the fields: nothing is added.
class NotAnExchangeFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ExportResult {
  std::string text;  // the file's bytes
  RecordNumber written = 0;
  RecordNumber skipped = 0;  // entries of nothing but blanks and NULs
};

// Every entry of the phone book in file order, but the empty ones. A missing phone book
// exports nothing and is not created. Closes the phone book.
ExportResult ExportPhoneBook(Files& files, PhoneBook& book, ExchangeFormat format,
                             VCardVersion version = VCardVersion::k4);

struct ImportResult {
  RecordNumber added = 0;
  RecordNumber alreadyThere = 0;  // equal in every field to an entry there or read before
  RecordNumber skippedEmpty = 0;
  // One line for every value cut to its field's width or otherwise changed, every part of
  // Comment that did not fit, every property or column that no entry keeps, every card cut
  // short, row with a quote never closed and line with no property, in the order met.
  std::vector<std::string> notes;
  // The one line that sums it up: "added 12 entries, already there 30; 2 notes above".
  // "added 3 entries" alone means nothing was lost.
  std::string Summary() const;
};

// The format of a file by its contents: vCard when it starts with BEGIN:VCARD, CSV when it
// starts with a header row naming a field. Throws NotAnExchangeFile otherwise, saying what
// the file is where that is known (UTF-16 without its mark, text with a NUL byte).
ExchangeFormat DetectFormat(const std::string& path, std::string_view bytes);

// Appends the entries of the files, in order, to the phone book (created when missing). An entry equal in all ten
// fields to one already there, or read before, is counted and not added again. Every file
// is read and checked before the phone book is changed; text in UTF-16 with a byte-order
// mark is read as such. Throws NotAnExchangeFile naming the first file of neither kind,
// PlatformFailure when a file cannot be read or the rewrite fails; the phone book is then
// as it was. Closes the phone book. A number too long for Phone is written in a shorter form
// that keeps every digit, read for region (FitPhoneNumber), and noted.
ImportResult ImportFiles(Files& files, PhoneBook& book, const std::vector<std::string>& paths,
                         const std::optional<Region>& region);

// Shared by the import and the export: entries read from the phone book at a time.
inline constexpr RecordNumber kExchangeChunk = 1024;

}  // namespace bluefern
