// The export half of exchange.h: one file of every entry. A vdir is synced one way (sync.h).
#include "exchange/csv_format.h"
#include "exchange/exchange.h"

namespace bluefern {
namespace {

// Calls each(number, record, identity) for every entry of the phone book that is not empty
// and counts the empty ones. A missing phone book has none and is not created; a look for it
// that fails is a failure, never "none" (which would empty a vdir).
template <typename Each>
RecordNumber ForEachEntry(Files& files, PhoneBook& book, Each each) {
  RecordNumber empty = 0;
  if (!files.IsFileOrFail(kPhoneBookName)) return empty;
  RecordNumber count = book.OpenAsItIs();
  book.SaveIdentities();
  const IdentityTable& identities = book.Identities();
  std::vector<PhoneRecord> chunk(kExchangeChunk);
  for (RecordNumber first = 1; first <= count; first += kExchangeChunk) {
    RecordNumber n = std::min(kExchangeChunk, count - first + 1);
    book.ReadRecords(first, std::span(chunk.data(), static_cast<std::size_t>(n)));
    for (RecordNumber i = 0; i < n; ++i) {
      if (IsEmptyRecord(chunk[i])) {
        ++empty;
      } else {
        each(first + i, chunk[i], identities.ids[static_cast<std::size_t>(first + i - 1)]);
      }
    }
  }
  book.Close();
  return empty;
}

}  // namespace

ExportResult ExportPhoneBook(Files& files, PhoneBook& book, ExchangeFormat format,
                             VCardVersion version) {
  ExportResult result;
  std::vector<EntryValues> entries;
  result.skipped = ForEachEntry(
      files, book, [&](RecordNumber, const PhoneRecord& record, const EntryIdentity& identity) {
        if (format == ExchangeFormat::kCsv) {
          entries.push_back(ValuesFromRecord(record));
        } else {
          result.text += VCardOf(ValuesFromRecord(record), identity.Text(), version);
        }
        ++result.written;
      });
  if (format == ExchangeFormat::kCsv) result.text = CsvText(entries);
  return result;
}

}  // namespace bluefern
