// The export half of exchange.h: one file of every entry, or a vdir of one file per entry.
#include "exchange/csv_format.h"
#include "exchange/exchange.h"

namespace bluefern {
namespace {

// Entries read from the phone book at a time.
constexpr RecordNumber kChunk = 1024;

// Calls each(number, record) for every entry of the phone book that is not empty and
// counts the empty ones. A missing phone book has none and is not created; a look for it
// that fails is a failure, never "none" (which would empty a vdir).
template <typename Each>
RecordNumber ForEachEntry(Files& files, PhoneBook& book, Each each) {
  RecordNumber empty = 0;
  if (!files.IsFileOrFail(kPhoneBookName)) return empty;
  RecordNumber count = book.OpenAsItIs();
  std::vector<PhoneRecord> chunk(kChunk);
  for (RecordNumber first = 1; first <= count; first += kChunk) {
    RecordNumber n = std::min(kChunk, count - first + 1);
    book.ReadRecords(first, std::span(chunk.data(), static_cast<std::size_t>(n)));
    for (RecordNumber i = 0; i < n; ++i) {
      if (IsEmptyRecord(chunk[i])) {
        ++empty;
      } else {
        each(first + i, chunk[i]);
      }
    }
  }
  book.Close();
  return empty;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace

ExportResult ExportPhoneBook(Files& files, PhoneBook& book, ExchangeFormat format,
                             VCardVersion version) {
  ExportResult result;
  std::vector<EntryValues> entries;
  result.skipped = ForEachEntry(files, book, [&](RecordNumber, const PhoneRecord& record) {
    if (format == ExchangeFormat::kCsv) {
      entries.push_back(ValuesFromRecord(record));
    } else {
      result.text += VCardOf(ValuesFromRecord(record), EntryUid(record), version);
    }
    ++result.written;
  });
  if (format == ExchangeFormat::kCsv) result.text = CsvText(entries);
  return result;
}

VdirExportResult ExportVdir(Files& files, PhoneBook& book, const std::string& folder,
                            VCardVersion version) {
  VdirExportResult result;
  if (!files.IsDirectory(folder)) files.MakeDirectory(folder);
  std::vector<std::string> before = files.ListDirectory(folder);
  std::set<std::string> there(before.begin(), before.end());
  std::unordered_map<std::string, RecordNumber> firstWith;  // file name: the entry it holds
  std::vector<std::pair<std::string, std::string>> toWrite;
  result.skipped = ForEachEntry(files, book, [&](RecordNumber n, const PhoneRecord& record) {
    ++result.entries;
    const std::string uid = EntryUid(record);
    const std::string name = uid + ".vcf";
    auto [first, isNew] = firstWith.emplace(name, n);
    if (!isNew) {
      result.notes.push_back("entry " + std::to_string(n) + " is entry " +
                             std::to_string(first->second) + " again and shares its file " +
                             name);
      return;
    }
    std::string card = VCardOf(ValuesFromRecord(record), uid, version);
    const std::string path = InFolder(folder, name);
    if (there.contains(name) && files.IsFile(path) && files.ReadWhole(path) == card) {
      ++result.unchanged;
    } else {
      toWrite.emplace_back(name, std::move(card));
    }
  });
  if (!toWrite.empty()) files.WriteFiles(folder, toWrite);
  result.written = toWrite.size();
  toWrite.clear();

  for (const std::string& name : before) {
    const std::string path = InFolder(folder, name);
    bool scratch = name.starts_with(Files::kBatchScratchPrefix) &&
                   name.ends_with(Files::kBatchScratchSuffix);
    bool stale = !scratch && !firstWith.contains(name) && name.ends_with(".vcf") &&
                 files.IsFile(path) && WrittenByUs(files.ReadWhole(path));
    if (stale) ++result.removed;
    // A scratch file is one a killed export left behind.
    if (stale || (scratch && files.IsFile(path))) files.Delete(path);
  }
  if (result.removed > 0) files.SyncDirectoryOf(InFolder(folder, "."));
  return result;
}

}  // namespace bluefern
