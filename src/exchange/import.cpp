// The import half of exchange.h: files and vdirs read into new entries, no entry twice.
#include "exchange/charset.h"
#include "exchange/contact.h"
#include "exchange/csv_contact.h"
#include "exchange/csv_format.h"
#include "exchange/entry_set.h"
#include "exchange/exchange.h"
#include "exchange/exchange_files.h"
#include "exchange/plural.h"
#include "exchange/vcard_contact.h"
#include "exchange/vcard_reader.h"

namespace bluefern {
namespace {

// The first row of a CSV text, if it has one.
std::optional<std::vector<std::string>> FirstRow(std::string_view text) {
  // The callback's false stops ReadCsvRows after one row; a text without rows leaves first empty.
  // Unclosed quotes do not matter here, so that list is dropped.
  std::optional<std::vector<std::string>> first;
  std::vector<std::size_t> unclosed;
  ReadCsvRows(
      text,
      [&](const CsvRow& row) {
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
  // Looks at no more than 128 bytes, and an odd last byte is left out. The 3/4 share is tested in
  // whole numbers: "a,b" in little-endian UTF-16 gives 3 pairs and odd = 3, and 3 * 4 >= 3 * 3.
  // Fewer than 2 pairs are too few to judge by.
  int even = 0, odd = 0, pairs = 0;
  for (std::size_t i = 0; i + 1 < bytes.size() && pairs < 64; i += 2, ++pairs) {
    even += bytes[i] == '\0';
    odd += bytes[i + 1] == '\0';
  }
  return pairs >= 2 && std::max(even, odd) * 4 >= pairs * 3;
}

// The phone book's new entries, gathered file by file with the notes on them. Every
// contact is made into its records as soon as it is read, so that only the phone book and
// the file being read are held.
class Importer {
 public:
  // Members are initialised in the order they are declared: base_ takes the size before existing
  // is moved away, and records_ is there before known_ is handed it. region_ is a reference, so
  // the caller's region must outlive the Importer.
  Importer(std::vector<PhoneRecord> existing, const std::optional<Region>& region)
      : base_(static_cast<RecordNumber>(existing.size())),
        known_(std::move(existing), records_),
        region_(region) {}

  // A file named on the command line.
  void Read(Files& files, const std::string& path) {
    // notKept_ covers one file, unlike the counts that NoteCounts reports, so it is emptied here
    // and reported below. DetectFormat throws for a file of neither kind, which ends the whole
    // import before the phone book is rewritten.
    notKept_.clear();
    std::string bytes = ReadText(files, path);
    if (DetectFormat(path, bytes) == ExchangeFormat::kVCard) {
      ReadVCardFile(path, bytes);
    } else {
      ReadCsvFile(path, bytes);
    }
    NoteNotKept();
  }

  // The changes that lose nothing, counted over the whole import: one line each.
  void NoteCounts() {
    // Has to run after the last Read and only once: it appends notes and resets nothing.
    if (!windows1252_.empty()) {
      std::string files;
      for (const std::string& file : windows1252_) files += (files.empty() ? "" : ", ") + file;
      Note(
          "bytes that are not UTF-8 read as Windows-1252, the code page Windows programs "
          "write in Western Europe and the Americas: " +
          files);
    }
    if (shortened_.times > 0) {
      Note("Phone written in a shorter form to fit, every digit kept, " + shortened_.Said());
    }
    if (transliterated_.times > 0) {
      Note("words of other scripts written in Latin letters " + transliterated_.Said());
    }
  }

  std::vector<PhoneRecord>& Records() { return records_; }
  ImportResult& Result() { return result_; }

 private:
  // How often a property or column that no entry keeps was met in one named path.
  struct NotKept {
    std::string name;
    std::size_t times = 0;
    std::string first;  // where it was first met
  };
  // How often a change that loses nothing was made, and where first.
  struct Count {
    std::size_t times = 0;
    std::string first;
    void Add(std::size_t n, const std::string& where) {
      if (times == 0) first = where;
      times += n;
    }
    // "in 1 entry: entry 7 (...)", "in 3 entries, the first entry 7 (...)".
    std::string Said() const {
      return "in " + Plural(times, "entry", "entries") + (times == 1 ? ": " : ", the first ") +
             first;
    }
  };

  void NoteWindows1252(const std::string& path) { windows1252_.push_back(ShownName(path)); }

  void ReadVCardFile(const std::string& rawPath, std::string_view text) {
    const std::string path = ShownName(rawPath);
    // Limits the note to one for each file, however many properties were read as Windows-1252.
    bool windows1252 = false;
    ReadVCards(text, [&](const VCard& card) {
      std::string where = path + " card " + std::to_string(card.number);
      for (std::size_t line : card.linesWithoutColon) {
        Note(path + " line " + std::to_string(line) + ": no \":\" and so no property; left out");
      }
      for (const VCardProperty& property : card.properties) {
        if (!windows1252 && property.ReadAsWindows1252()) {
          windows1252 = true;
          NoteWindows1252(rawPath);
        }
      }
      // A card cut short is noted but still goes on to Add below, with the properties read so far.
      if (!card.ended) {
        Note(where + " (line " + std::to_string(card.line) +
             "): no END:VCARD before the next card or the end of the file; read as far as it "
             "goes");
      }
      Contact contact = ContactOfCard(card);
      if (contact.group) {
        Note(where +
             " is a group (KIND:group), which names other cards and holds no entry; "
             "skipped");
        return;
      }
      Add(contact, where);
    });
  }

  void ReadCsvFile(const std::string& rawPath, std::string_view bytes) {
    const std::string path = ShownName(rawPath);
    // Owns the bytes that text views after a conversion, so it has to live as long as the reading
    // below.
    std::string converted;
    std::string_view text = bytes;
    if (!IsUtf8(bytes)) {
      NoteWindows1252(rawPath);
      converted = Utf8OrWindows1252(bytes);
      text = converted;
    }
    std::optional<CsvColumns> columns;
    std::vector<std::size_t> unclosed;
    ReadCsvRows(
        text,
        [&](const CsvRow& row) {
          // The first row only sets the columns. The dereference relies on DetectFormat, which
          // sends a text here only when its first row names fields.
          if (!columns) {
            columns = ColumnsOfHeader(row.cells);
            NoteIgnored(path, columns->ignored);
          } else {
            Add(ContactOfRow(*columns, row), path + " line " + std::to_string(row.line));
          }
          return true;
        },
        unclosed);
    for (std::size_t line : unclosed) {
      Note(path + " line " + std::to_string(line) +
           ": a quote opened in this row is never closed; the row is read to the end of the "
           "line and the rows after it as rows");
    }
  }

  // One line for all the columns that name nothing the phone book keeps.
  void NoteIgnored(const std::string& path, const std::vector<std::string>& ignored) {
    if (ignored.empty()) return;
    std::string line = path + ": " +
                       (ignored.size() == 1 ? std::string("1 column names")
                                            : std::to_string(ignored.size()) + " columns name") +
                       " nothing the phone book keeps, ignored:";
    for (std::size_t i = 0; i < ignored.size(); ++i) {
      line += (i == 0 ? " \"" : ", \"") + ShownName(ignored[i]) + "\"";
    }
    Note(line);
  }

  void Add(const Contact& contact, const std::string& where) {
    // Counted before the empty check, so the properties of a skipped contact are reported too.
    // Names are compared as shown and stay in the order first met.
    for (const std::string& rawName : contact.notKept) {
      const std::string name = ShownName(rawName);
      auto it = std::find_if(notKept_.begin(), notKept_.end(),
                             [&](const NotKept& seen) { return seen.name == name; });
      if (it == notKept_.end()) it = notKept_.insert(notKept_.end(), {name, 0, where});
      ++it->times;
    }
    if (contact.IsEmpty()) {
      ++result_.skippedEmpty;
      return;
    }
    for (const ContactEntry& made : EntriesOf(contact, region_)) {
      ConvertedEntry entry = RecordFromValues(made.values);
      if (IsEmptyRecord(entry.record)) {
        ++result_.skippedEmpty;
        Note(where + ": nothing but control characters; skipped");
        continue;
      }
      // known_ starts with the phone book's records and learns each new one at RememberAdded
      // below, so an entry repeated in the files being read is added once and then counted as
      // already there.
      if (known_.Contains(entry.record)) {
        ++result_.alreadyThere;
        continue;
      }
      records_.push_back(entry.record);
      known_.RememberAdded(records_.back());
      // Computed after push_back: with 10 existing entries the first new one is base_ 10 + size 1
      // = entry 11. The number comes true because ImportFiles writes the new records after the old
      // ones, in this order.
      std::string entryName =
          "entry " + std::to_string(base_ + static_cast<RecordNumber>(records_.size()));
      // Counts an entry once however many of its fields were transliterated, and names the first
      // such field. Field numbers start at 1, hence k - 1.
      for (const auto& [k, changes] : entry.changedFields) {
        if (changes.transliterated > 0) {
          transliterated_.Add(1, entryName + " (" + where + "), " + kFields[k - 1].name);
          break;
        }
      }
      // Taken by value, since the names left out are added to the text. The two starts_with tests
      // depend on the wording that Changes() gives.
      for (std::string change : entry.Changes()) {
        if (change.starts_with("Comment cut") && !made.leftOut.empty()) {
          for (std::size_t i = 0; i < made.leftOut.size(); ++i) {
            change += (i == 0 ? ": " : ", ") + made.leftOut[i];
          }
        }
        if (change.starts_with("Phone cut") && made.numberCut) continue;  // told below
        Note(entryName + " (" + where + "): " + change);
      }
      if (made.numberCut) {
        std::string kept = FieldText(entry.record, field::kPhone);
        // Removes trailing blanks. In an all-blank text find_last_not_of gives npos, and npos + 1
        // wraps to 0, so the whole text goes.
        kept.erase(kept.find_last_not_of(' ') + 1);
        Note(entryName + " (" + where + "): Phone holds " + kept +
             ", as much as fits: no form of the number keeps every digit in 14 characters; the "
             "whole number starts Comment");
      }
      if (made.numberShortened) {
        shortened_.Add(1, entryName + " (" + where + ") as " + made.values[field::kPhone - 1]);
      }
    }
  }

  void NoteNotKept() {
    if (notKept_.empty()) return;
    std::string line = "not kept:";
    for (std::size_t i = 0; i < notKept_.size(); ++i) {
      const NotKept& seen = notKept_[i];
      line +=
          (i == 0 ? " " : "; ") + seen.name + " (" +
          (seen.times == 1 ? seen.first
                           : Plural(seen.times, "time", "times") + ", the first " + seen.first) +
          ")";
    }
    Note(line);
  }

  void Note(std::string text) { result_.notes.push_back(std::move(text)); }

  RecordNumber base_;
  std::vector<PhoneRecord> records_;
  EntrySet known_;
  const std::optional<Region>& region_;  // where the user dials from, for the numbers
  ImportResult result_;
  std::vector<NotKept> notKept_;
  Count shortened_, transliterated_;
  std::vector<std::string> windows1252_;  // the files read as Windows-1252
};

}  // namespace

std::string ImportResult::Summary() const {
  // For example 2 added, 1 already there, 1 empty and 3 notes give "added 2 entries, already there
  // 1; 1 empty card or row skipped; 3 notes above". Parts whose count is 0 are left out, except
  // the first.
  std::string line = "added " + Plural(static_cast<std::size_t>(added), "entry", "entries");
  if (alreadyThere > 0) line += ", already there " + std::to_string(alreadyThere);
  if (skippedEmpty > 0) {
    line +=
        "; " +
        Plural(static_cast<std::size_t>(skippedEmpty), "empty card or row", "empty cards or rows") +
        " skipped";
  }
  if (!notes.empty()) line += "; " + Plural(notes.size(), "note", "notes") + " above";
  return line;
}

ExchangeFormat DetectFormat(const std::string& path, std::string_view bytes) {
  // vCard is tried first, on the bytes as they are, so a NUL inside a file that already looks like
  // a vCard does not lead to a refusal here.
  if (LooksLikeVCard(bytes)) return ExchangeFormat::kVCard;
  std::size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) {
    if (HeaderNamesFields(bytes)) return ExchangeFormat::kCsv;
  } else if (LooksLikeUtf16(bytes)) {
    throw NotAnExchangeFile(ShownName(path) +
                            " is UTF-16 text without a byte-order mark, which cannot be told "
                            "from other bytes; save it as UTF-8 (or as UTF-16 with its mark, as "
                            "a spreadsheet's \"Unicode text\" has); nothing added");
  } else {
    // The NULs are taken out only to choose the message: if the text would have passed without
    // them, the file is called damaged; otherwise it falls through to the general refusal.
    std::string withoutNul(bytes);
    std::erase(withoutNul, '\0');
    if (LooksLikeVCard(withoutNul) || HeaderNamesFields(withoutNul)) {
      std::size_t line =
          1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + nul, '\n'));
      throw NotAnExchangeFile(ShownName(path) + " holds a NUL byte on line " +
                              std::to_string(line) +
                              ", which no text file holds: it is damaged or not saved as text; "
                              "nothing added");
    }
  }
  throw NotAnExchangeFile(ShownName(path) +
                          " is neither a vCard file (BEGIN:VCARD) nor a CSV file whose "
                          "first row names the fields (FirstName,LastName,...); nothing added");
}

ImportResult ImportFiles(Files& files, PhoneBook& book, const std::vector<std::string>& paths,
                         const std::optional<Region>& region) {
  // The phone book is read first, for the entries already there and for the notes to name
  // new entries by the numbers they get; a missing one is made only once every file has
  // been read.
  std::vector<PhoneRecord> existing;
  if (files.IsFileOrFail(kPhoneBookName)) {
    RecordNumber count = book.OpenAsItIs();
    existing.resize(static_cast<std::size_t>(count));
    for (RecordNumber first = 1; first <= count; first += kExchangeChunk) {
      // Record numbers start at 1 and the vector at 0, hence first - 1 below. The last chunk is
      // cut to what is left: chunks of 4 would read 10 records as 4, 4 and 2.
      RecordNumber n = std::min(kExchangeChunk, count - first + 1);
      book.ReadRecords(first, std::span(existing.data() + first - 1, static_cast<std::size_t>(n)));
    }
    book.Close();
  }
  Importer importer(std::move(existing), region);
  for (const std::string& path : paths) importer.Read(files, path);
  importer.NoteCounts();

  std::vector<PhoneRecord>& records = importer.Records();
  RecordNumber now = book.OpenAsItIs();
  if (!records.empty()) {
    // The old entries keep their numbers and the new ones follow, which the entry numbers in the
    // notes count on.
    std::vector<RecordRun> runs = {RecordRun::Old(1, now), RecordRun::New(records)};
    book.Rewrite(runs);
  }
  book.Close();
  ImportResult result = std::move(importer.Result());
  // Importer does not set added itself; moving its result out leaves the records untouched, so
  // they can still be counted.
  result.added = static_cast<RecordNumber>(records.size());
  return result;
}

}  // namespace bluefern
