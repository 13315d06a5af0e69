// The export half of exchange.h: one file of every entry, or a vdir of one file per entry.
#include "exchange/csv_format.h"
#include "exchange/entry_set.h"
#include "exchange/exchange.h"
#include "exchange/exchange_files.h"
#include "exchange/vcard_contact.h"
#include "exchange/vcard_reader.h"

namespace bluefern {
namespace {

// Calls each(number, record) for every entry of the phone book that is not empty and
// counts the empty ones. A missing phone book has none and is not created; a look for it
// that fails is a failure, never "none" (which would empty a vdir).
template <typename Each>
RecordNumber ForEachEntry(Files& files, PhoneBook& book, Each each) {
  RecordNumber empty = 0;
  if (!files.IsFileOrFail(kPhoneBookName)) return empty;
  RecordNumber count = book.OpenAsItIs();
  std::vector<PhoneRecord> chunk(kExchangeChunk);
  for (RecordNumber first = 1; first <= count; first += kExchangeChunk) {
    RecordNumber n = std::min(kExchangeChunk, count - first + 1);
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

// The card files of a vdir as the export finds them: this program's by name with their
// bytes, and the names of other programs' with the entries their cards import as.
struct FolderCards {
  std::unordered_map<std::string, std::string> ours;
  std::set<std::string> othersNames;
  std::vector<PhoneRecord> othersEntries;
};

FolderCards ReadFolderCards(Files& files, const std::string& folder,
                            const std::optional<Region>& region) {
  FolderCards cards;
  for (const std::string& name : CardFileNames(files, folder)) {
    std::string text = ReadText(files, InFolder(folder, name));
    if (WrittenByUs(text)) {
      cards.ours.emplace(name, std::move(text));
      continue;
    }
    cards.othersNames.insert(name);
    // A file the import would refuse holds no entry, and is left alone like any other.
    if (!LooksLikeVCard(text)) continue;
    // The entries the import makes of the cards: one for each number, in the form it stores
    // it in, each value cut to its field; so that an entry imported from them and unchanged
    // since is found.
    ReadVCards(text, [&](const VCard& card) {
      for (const ContactEntry& made : EntriesOf(ContactOfCard(card), region)) {
        cards.othersEntries.push_back(RecordFromValues(made.values).record);
      }
    });
  }
  return cards;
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
                            const std::optional<Region>& region, VCardVersion version) {
  VdirExportResult result;
  if (!files.IsDirectory(folder)) files.MakeDirectory(folder);
  FolderCards cards = ReadFolderCards(files, folder, region);
  const std::vector<PhoneRecord> none;
  const EntrySet inOthers(std::move(cards.othersEntries), none);
  std::unordered_map<std::string, RecordNumber> firstWith;  // file name: the entry it holds
  std::vector<std::pair<std::string, std::string>> toWrite;
  result.skipped = ForEachEntry(files, book, [&](RecordNumber n, const PhoneRecord& record) {
    ++result.entries;
    // An entry imported from another program's card: a card of ours for it would be the
    // same contact twice once synced.
    if (inOthers.Contains(record)) {
      ++result.inOthersCards;
      return;
    }
    const std::string uid = EntryUid(record);
    const std::string name = uid + ".vcf";
    if (cards.othersNames.contains(name)) {
      const std::string entry = "entry " + std::to_string(n);
      result.notes.push_back(entry + "'s file " + name +
                             " holds another program's card now (the contact was changed "
                             "there): left as it is and " + entry +
                             " not written; --import the folder to take the change in, then "
                             "erase " + entry);
      return;
    }
    auto [first, isNew] = firstWith.emplace(name, n);
    if (!isNew) {
      result.notes.push_back("entry " + std::to_string(n) + " is entry " +
                             std::to_string(first->second) + " again and shares its file " + name);
      return;
    }
    std::string card = VCardOf(ValuesFromRecord(record), uid, version);
    auto old = cards.ours.find(name);
    if (old != cards.ours.end() && old->second == card) {
      ++result.unchanged;
    } else {
      toWrite.emplace_back(name, std::move(card));
    }
  });
  if (!toWrite.empty()) files.WriteFiles(folder, toWrite);
  result.written = toWrite.size();
  toWrite.clear();

  // Only after the new files are in: a failure before leaves the old ones.
  for (const auto& [name, text] : cards.ours) {
    if (firstWith.contains(name)) continue;
    files.Delete(InFolder(folder, name));
    ++result.removed;
  }
  if (result.removed > 0) files.SyncDirectoryOf(InFolder(folder, "."));
  // Scratch files that a killed export left behind.
  for (const std::string& name : files.ListDirectory(folder)) {
    const std::string path = InFolder(folder, name);
    if (name.starts_with(Files::kBatchScratchPrefix) &&
        name.ends_with(Files::kBatchScratchSuffix) && files.IsFile(path)) {
      files.Delete(path);
    }
  }
  return result;
}

}  // namespace bluefern
