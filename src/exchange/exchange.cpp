/*
 * Moves the phone book out to CSV or vCard text and brings entries in from such files. On export
 * the book is read in chunks, blank entries are counted but not written, and the rest go to the
 * writer of the chosen format. On import every file is recognised, parsed and converted into
 * records held in memory before the book is rewritten once, so a file that DetectFormat refuses by
 * throwing stops the import before any entry is added. Importer carries the records and notes from
 * file to file.
 */
#include "exchange/exchange.h"

#include "exchange/charset.h"
#include "exchange/csv_contact.h"
#include "exchange/csv_format.h"
#include "exchange/vcard_contact.h"
#include "exchange/vcard_reader.h"

namespace bluefern {
namespace {

// Entries read from the phone book at a time on export.
constexpr RecordNumber kChunk = 1024;

std::string Plural(RecordNumber n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The first row of a CSV text, if it has one.
std::optional<std::vector<std::string>> FirstRow(std::string_view text) {
  std::optional<std::vector<std::string>> first;
  std::vector<std::size_t> unclosed;
  ReadCsvRows(
      text,
      [&](const CsvRow& row) {
        // Returning false ends the reading after this row, so testing a large file's header does
        // not read all its rows. A text without rows leaves first empty.
        first = row.cells;
        return false;
      },
      unclosed);
  return first;
}

bool HeaderNamesFields(std::string_view text) {
  std::optional<std::vector<std::string>> header = FirstRow(text);
  return header && ColumnsOfHeader(*header);
}

// Text of two bytes a character: in its first 64 pairs, most have a NUL on the same side.
bool LooksLikeUtf16(std::string_view bytes) {
  int even = 0, odd = 0, pairs = 0;
  for (std::size_t i = 0; i + 1 < bytes.size() && pairs < 64; i += 2, ++pairs) {
    even += bytes[i] == '\0';
    odd += bytes[i + 1] == '\0';
  }
  // The NULs of each side are counted apart, as plain Latin text in UTF-16 has them all on one
  // side. Of 64 pairs at least 48 must agree: 48 * 4 = 192 reaches 64 * 3 = 192, and 47 does not.
  return pairs >= 2 && std::max(even, odd) * 4 >= pairs * 3;
}

// The phone book's new entries, gathered file by file with the notes on them. Every entry
// is made into its record as soon as it is read, so that only the records and the file being
// read are held.
class Importer {
 public:
  explicit Importer(RecordNumber base) : base_(base) {}

  void Read(const std::string& path, std::string bytes) {
    // This has to come before DetectFormat, which refuses UTF-16 text; when nothing is returned,
    // the bytes stay as they were read.
    if (std::optional<std::string> wide = Utf8FromUtf16(bytes)) bytes = std::move(*wide);
    if (DetectFormat(path, bytes) == ExchangeFormat::kVCard) {
      ReadVCardFile(path, bytes);
    } else {
      ReadCsvFile(path, bytes);
    }
  }

  std::vector<PhoneRecord>& Records() { return records_; }
  ImportResult& Result() { return result_; }

 private:
  void ReadVCardFile(const std::string& path, std::string_view text) {
    ReadVCards(text, [&](const VCard& card) {
      std::string where = path + " card " + std::to_string(card.number);
      for (std::size_t line : card.linesWithoutColon) {
        Note(path + " line " + std::to_string(line) + ": no \":\" and so no property; left out");
      }
      // An unended card is noted but still added, with whatever properties it had.
      if (!card.ended) {
        Note(where + " (line " + std::to_string(card.line) +
             "): no END:VCARD before the next card or the end of the file; read as far as it "
             "goes");
      }
      Add(EntryOfCard(card), where);
    });
  }

  void ReadCsvFile(const std::string& path, std::string_view text) {
    std::optional<CsvColumns> columns;
    std::vector<std::size_t> unclosed;
    ReadCsvRows(
        text,
        [&](const CsvRow& row) {
          if (!columns) {
            // The first row is the header. Dereferencing columns relies on DetectFormat, which
            // returns kCsv only after ColumnsOfHeader has accepted this same row; calling this
            // method without that check would break it.
            columns = ColumnsOfHeader(row.cells);
            for (const std::string& column : columns->ignored) {
              Note(path + ": column \"" + column + "\" names no field; ignored");
            }
          } else {
            Add(EntryOfRow(*columns, row), path + " line " + std::to_string(row.line));
          }
          return true;
        },
        unclosed);
    // These notes follow those of all rows, because the list is complete only when the reading has
    // ended.
    for (std::size_t line : unclosed) {
      Note(path + " line " + std::to_string(line) +
           ": a quote opened in this row is never closed; the row is read to the end of the "
           "line and the rows after it as rows");
    }
  }

  void Add(const EntryValues& values, const std::string& where) {
    if (IsEmpty(values)) {
      ++result_.skippedEmpty;
      return;
    }
    ConvertedEntry entry = RecordFromValues(values);
    // A value of control characters alone passes the first test, as it is not blank, but becomes
    // blanks in the record. It counts as empty too, and gets a note because the file did hold
    // something.
    if (IsEmptyRecord(entry.record)) {
      ++result_.skippedEmpty;
      Note(where + ": nothing but control characters; skipped");
      return;
    }
    records_.push_back(entry.record);
    // Fields are counted, not entries: one entry with two cut fields adds 2.
    result_.cuts += static_cast<RecordNumber>(entry.cutFields.size());
    // Needs the record already pushed: with 120 entries in the book, the first new one is 120 + 1
    // = 121.
    std::string entryName =
        "entry " + std::to_string(base_ + static_cast<RecordNumber>(records_.size()));
    for (const std::string& change : entry.Changes()) {
      Note(entryName + " (" + where + "): " + change);
    }
  }

  void Note(std::string text) { result_.notes.push_back(std::move(text)); }

  RecordNumber base_;
  std::vector<PhoneRecord> records_;
  ImportResult result_;
};

}  // namespace

ExportResult ExportPhoneBook(Files& files, PhoneBook& book, ExchangeFormat format,
                             VCardVersion version) {
  ExportResult result;
  std::vector<EntryValues> entries;
  // Without a phone book nothing is opened and the result holds no entries; as CSV that is the
  // header row alone.
  if (files.Exists(kPhoneBookName)) {
    RecordNumber count = book.OpenAsItIs();
    std::vector<PhoneRecord> chunk(kChunk);
    for (RecordNumber first = 1; first <= count; first += kChunk) {
      // With 2500 entries the chunks start at 1, 1025 and 2049, and the last holds 2500 - 2049 + 1
      // = 452. The rest of the buffer still holds older records, so the inner loop must stop at n.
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
  // Reads, for example, "added 1 entry; skipped 2 (2 empty); 1 value cut to fit".
  std::string line = "added " + Plural(added, "entry", "entries");
  line += "; skipped " + std::to_string(skippedEmpty);
  if (skippedEmpty > 0) line += " (" + std::to_string(skippedEmpty) + " empty)";
  line += "; " + Plural(cuts, "value", "values") + " cut to fit";
  return line;
}

ExchangeFormat DetectFormat(const std::string& path, std::string_view bytes) {
  // The contents decide, and path serves only the messages. The vCard test comes first, before NUL
  // bytes are looked for.
  if (LooksLikeVCard(bytes)) return ExchangeFormat::kVCard;
  std::size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) {
    if (HeaderNamesFields(bytes)) return ExchangeFormat::kCsv;
  } else if (LooksLikeUtf16(bytes)) {
    throw NotAnExchangeFile(path +
                            " is UTF-16 text without a byte-order mark, which cannot be told "
                            "from other bytes; save it as UTF-8 (or as UTF-16 with its mark, as "
                            "a spreadsheet's \"Unicode text\" has); nothing added");
  } else {
    // The copy without NULs only serves to choose the message: if it would have been recognised,
    // the user learns the line of the first NUL, which is 3 when two line feeds precede it. The
    // file is refused either way.
    std::string withoutNul(bytes);
    std::erase(withoutNul, '\0');
    if (LooksLikeVCard(withoutNul) || HeaderNamesFields(withoutNul)) {
      std::size_t line = 1 + static_cast<std::size_t>(
                                 std::count(bytes.begin(), bytes.begin() + nul, '\n'));
      throw NotAnExchangeFile(path + " holds a NUL byte on line " + std::to_string(line) +
                              ", which no text file holds: it is damaged or not saved as text; "
                              "nothing added");
    }
  }
  throw NotAnExchangeFile(path +
                          " is neither a vCard file (BEGIN:VCARD) nor a CSV file whose "
                          "first row names the fields (FirstName,LastName,...); nothing added");
}

ImportResult ImportFiles(Files& files, PhoneBook& book, const std::vector<std::string>& paths) {
  // Counted first, for the notes to name the entries by the numbers they get; a missing
  // phone book is made only once every file has been read.
  RecordNumber count = 0;
  if (files.IsFileOrFail(kPhoneBookName)) {
    count = book.OpenAsItIs();
    book.Close();
  }
  Importer importer(count);
  for (const std::string& path : paths) importer.Read(path, files.ReadWhole(path));

  std::vector<PhoneRecord>& records = importer.Records();
  RecordNumber now = book.OpenAsItIs();
  if (!records.empty()) {
    // The old entries go first and the new ones after them in the order read, which is what makes
    // the entry numbers in the notes come true.
    std::vector<RecordRun> runs = {RecordRun::Old(1, now), RecordRun::New(records)};
    book.Rewrite(runs);
  }
  book.Close();
  // Moving the result leaves records intact, since it refers to a separate member of importer; its
  // size is still right on the next line.
  ImportResult result = std::move(importer.Result());
  result.added = static_cast<RecordNumber>(records.size());
  return result;
}

}  // namespace bluefern
