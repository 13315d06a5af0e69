#include "exchange/exchange.h"

#include "exchange/csv_format.h"

namespace bluefern {
namespace {

// Entries read from the phone book at a time on export.
constexpr RecordNumber kChunk = 1024;

std::string Plural(RecordNumber n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ExportResult ExportPhoneBook(Files& files, PhoneBook& book, ExchangeFormat format,
                             VCardVersion version) {
  ExportResult result;
  std::vector<EntryValues> entries;
  if (files.Exists(kPhoneBookName)) {
    RecordNumber count = book.OpenAsItIs();
    std::vector<PhoneRecord> chunk(kChunk);
    for (RecordNumber first = 1; first <= count; first += kChunk) {
      RecordNumber n = std::min(kChunk, count - first + 1);
      book.ReadRecords(first, std::span(chunk.data(), static_cast<std::size_t>(n)));
      for (RecordNumber i = 0; i < n; ++i) {
        if (IsEmptyRecord(chunk[i])) {
          ++result.skipped;
        } else {
          entries.push_back(ValuesFromRecord(chunk[i]));
        }
      }
    }
    book.Close();
  }
  result.written = static_cast<RecordNumber>(entries.size());
  result.text = format == ExchangeFormat::kCsv ? CsvText(entries) : VCardText(entries, version);
  return result;
}

std::string ImportResult::Summary() const {
  std::string line = "added " + Plural(added, "entry", "entries");
  line += "; skipped " + std::to_string(skippedEmpty);
  if (skippedEmpty > 0) line += " (" + std::to_string(skippedEmpty) + " empty)";
  line += "; " + Plural(cuts, "value", "values") + " cut to fit";
  return line;
}

ExchangeFormat DetectFormat(const std::string& path, std::string_view bytes) {
  if (LooksLikeVCard(bytes)) return ExchangeFormat::kVCard;
  if (bytes.find('\0') == std::string_view::npos && ReadCsv(bytes)) return ExchangeFormat::kCsv;
  throw NotAnExchangeFile(path +
                          " is neither a vCard file (BEGIN:VCARD) nor a CSV file whose "
                          "first row names the fields (FirstName,LastName,...); nothing added");
}

ImportResult ImportFiles(Files& files, PhoneBook& book, const std::vector<std::string>& paths) {
  ImportResult result;
  std::vector<PhoneRecord> records;
  // Notes on cuts name the entry number an entry gets, known once the phone book is counted;
  // they are gathered with their place in the file and completed below.
  struct Cut {
    std::size_t index;  // into records
    std::string where;
    int field;
  };
  std::vector<Cut> cuts;
  for (const std::string& path : paths) {
    std::string bytes = files.ReadWhole(path);
    ExchangeFormat format = DetectFormat(path, bytes);
    std::vector<EntryValues> entries;
    const char* unit = "card";
    if (format == ExchangeFormat::kVCard) {
      entries = ReadVCards(bytes);
    } else {
      CsvContents contents = *ReadCsv(bytes);
      for (const std::string& column : contents.ignoredColumns) {
        result.notes.push_back(path + ": column \"" + column + "\" names no field; ignored");
      }
      entries = std::move(contents.entries);
      unit = "row";
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (IsEmpty(entries[i])) {
        ++result.skippedEmpty;
        continue;
      }
      ConvertedEntry entry = RecordFromValues(entries[i]);
      std::string where =
          path + " " + unit + " " + std::to_string(format == ExchangeFormat::kCsv ? i + 2 : i + 1);
      for (int k : entry.cutFields) cuts.push_back({records.size(), where, k});
      records.push_back(entry.record);
    }
  }

  RecordNumber count = book.OpenAsItIs();
  if (!records.empty()) {
    std::vector<RecordRun> runs = {RecordRun::Old(1, count), RecordRun::New(records)};
    book.Rewrite(runs);
  }
  book.Close();
  result.added = static_cast<RecordNumber>(records.size());
  result.cuts = static_cast<RecordNumber>(cuts.size());
  for (const Cut& cut : cuts) {
    const FieldInfo& field = kFields[cut.field - 1];
    result.notes.push_back("entry " + std::to_string(count + 1 + cut.index) + " (" + cut.where +
                           "): " + field.name + " cut to " + std::to_string(field.width) +
                           " characters");
  }
  return result;
}

}  // namespace bluefern
