/*
 * Brings the phone book and a folder of .vcf cards into step, one way or both, by comparing each
 * side with the state saved after the last sync. An entry is recognised by its identity, a card by
 * its file name, and hashes tell whether either has changed. Sync::Run locks the folder, reads
 * both sides, lets Decide and DecideStated gather the changes in member lists, has Guard refuse
 * too large a deletion, and leaves the writing of entries, cards and the new state to Apply. The
 * vectors with one element for each entry share one index, so they have to grow together.
 */
#include "exchange/sync.h"

#include <algorithm>
#include <unordered_map>

#include "exchange/card_merge.h"
#include "exchange/charset.h"
#include "exchange/contact.h"
#include "exchange/entry_values.h"
#include "exchange/exchange_files.h"
#include "exchange/plural.h"
#include "exchange/sync_state.h"
#include "exchange/vcard_contact.h"
#include "exchange/vcard_reader.h"
#include "platform/files/content_hash.h"
#include "platform/files/folder.h"

namespace bluefern {
namespace {

// Folds the first 8 bytes of the UUID into the hash, the earlier bytes higher: 01 02 becomes
// 0x0102 after two steps. Identities that agree in those bytes only share a bucket; the map still
// tells them apart with ==.
struct IdentityHash {
  std::size_t operator()(const EntryIdentity& id) const {
    std::size_t h = 0;
    for (int i = 0; i < 8; ++i) h = h << 8 | id.uuid[static_cast<std::size_t>(i)];
    return h;
  }
};

// A record as the doubles check compares it: NULs read as blanks.
PhoneRecord Normalised(const PhoneRecord& record) {
  PhoneRecord copy = record;
  for (std::uint8_t& b : copy.Bytes()) {
    if (b == 0) b = ' ';
  }
  return copy;
}

// "Ann" padded with NULs equals "Ann" padded with blanks. The byte comparison decides; equal
// hashes alone could still belong to different records.
bool SameEntry(const PhoneRecord& a, const PhoneRecord& b) {
  return RecordHash(Normalised(a)) == RecordHash(Normalised(b)) &&
         std::equal(a.Bytes().begin(), a.Bytes().end(), b.Bytes().begin(),
                    [](std::uint8_t x, std::uint8_t y) {
                      return (x == 0 ? ' ' : x) == (y == 0 ? ' ' : y);
                    });
}

// A card file of the folder as this sync read it.
struct CardFile {
  std::string name;
  bool readable = false;  // a regular file holding vCard text
  std::string text;
  // Of the bytes as they lie in the folder, before UTF-16 is converted; 0 while the file has not
  // been read.
  std::uint64_t hash = 0;
  std::string uid;                    // of its first card
  std::vector<PhoneRecord> records;   // the entries it imports as, in order
  std::vector<EntryValues> imported;  // the same, as values
  bool parsed = false;  // records and imported made: only for the cards that need them
};

void ReadEntriesOf(CardFile& file, const std::optional<Region>& region) {
  // Clears the results first, so that each call gives only what the present text holds and nothing
  // from an earlier reading.
  file.parsed = true;
  file.records.clear();
  file.imported.clear();
  file.uid.clear();
  ReadVCards(file.text, [&](const VCard& card) {
    // Tried with each card until one gives a UID that is not blank; within a card only the first
    // UID property is looked at.
    if (file.uid.empty()) {
      for (const VCardProperty& p : card.properties) {
        if (p.name == "UID") {
          file.uid = std::string(TrimBlanksAndTabs(p.Text()));
          break;
        }
      }
    }
    Contact contact = ContactOfCard(card);
    if (contact.IsEmpty()) return;
    for (const ContactEntry& made : EntriesOf(contact, region)) {
      ConvertedEntry entry = RecordFromValues(made.values);
      if (IsEmptyRecord(entry.record)) continue;
      file.records.push_back(entry.record);
      // Taken back from the record rather than from made.values, so that imported holds what the
      // phone book would hold after cuts and transliteration, index for index with records.
      file.imported.push_back(ValuesFromRecord(entry.record));
    }
  });
}

class Sync {
 public:
  Sync(Files& files, PhoneBook& book, const SyncRequest& request)
      : files_(files),
        book_(book),
        request_(request),
        folder_(files, request.folder, request.direction != SyncDirection::kFromFolder),
        states_(files) {}

  SyncResult Run() {
    if (!folder_.TryLock()) {
      throw PlatformFailure("another program is syncing " + request_.folder +
                            " now (it holds the folder's lock): try again once it is done");
    }
    ReadBook();
    ReadFolder();
    // Decide and Guard work from the old state, so Apply, which replaces it, has to come last. The
    // result is moved out and the lists are not cleared, so an object serves for one Run.
    const FolderState& before = states_.Of(folder_.Place());
    Decide(before);
    Guard(before);
    Apply();
    result_.direction = request_.direction;
    return std::move(result_);
  }

 private:
  bool ToFolder() const { return request_.direction != SyncDirection::kFromFolder; }
  bool FromFolder() const { return request_.direction != SyncDirection::kToFolder; }
  bool Both() const { return request_.direction == SyncDirection::kBoth; }

  void Note(std::string text) { result_.notes.push_back(std::move(text)); }

  void ReadBook() {
    if (files_.IsFileOrFail(kPhoneBookName)) {
      const RecordNumber count = book_.OpenAsItIs();
      records_.resize(static_cast<std::size_t>(count));
      // Reads 1024 records at a time: 2500 are read as 1024, 1024 and 452. Numbers start at 1, the
      // vector at 0.
      for (RecordNumber first = 1; first <= count; first += 1024) {
        RecordNumber n = std::min<RecordNumber>(1024, count - first + 1);
        book_.ReadRecords(first,
                          std::span(records_.data() + first - 1, static_cast<std::size_t>(n)));
      }
      ids_ = book_.Identities().ids;
      book_.Close();
      // Before any card carries one of them.
      if (ToFolder()) {
        book_.SaveIdentities();
        if (!book_.IdentitiesKept()) {
          throw PlatformFailure(std::string(kPhoneBookName) + " may only be read (" +
                                book_.ReadOnly() + ") and " + kIdentitiesName +
                                " does not hold its entries' identities, so its cards would "
                                "get new ones at every sync; nothing changed. Make it "
                                "writable and run again");
        }
      }
    }
    ids_.resize(records_.size());
    replacement_.resize(records_.size());
    erase_.assign(records_.size(), false);
    claimed_.assign(records_.size(), false);
    for (std::size_t i = 0; i < records_.size(); ++i) {
      // emplace keeps the first index if an identity occurs twice. bookEntries_ leaves out empty
      // records, as Guard measures erasures against entries with contents.
      indexOf_.emplace(ids_[i], i);
      if (!IsEmptyRecord(records_[i])) ++bookEntries_;
    }
  }

  void ReadFolder() {
    for (const std::string& name : folder_.Names()) {
      // Tested before the general name filter, which would pass over a scratch name beginning with
      // "." and so leave the file in the folder.
      if (name.starts_with(Folder::kScratchPrefix) && name.ends_with(Folder::kScratchSuffix)) {
        scratches_.push_back(name);
        continue;
      }
      if (name.starts_with('.') || !name.ends_with(".vcf")) continue;
      CardFile file;
      file.name = name;
      FolderFile read = folder_.Read(name, kMostCardBytes);
      const std::string where = InFolder(name);
      switch (read.kind) {
        case FolderFile::Kind::kRead:
          break;
        case FolderFile::Kind::kLink:
          Note(where + " is a symbolic link: not read through, and left alone");
          break;
        case FolderFile::Kind::kNotRegular:
          Note(where +
               " is not a regular file (a FIFO, a device or a folder): not read, and "
               "left alone");
          break;
        case FolderFile::Kind::kTooLarge:
          Note(where + " holds " + std::to_string(read.size) + " bytes, more than any card (" +
               std::to_string(kMostCardBytes) + "): not read, and left alone");
          break;
        case FolderFile::Kind::kGone:
          Note(where + " was removed while the sync read the folder: skipped");
          break;
      }
      if (read.kind == FolderFile::Kind::kRead) {
        file.text = std::move(read.bytes);
        // Hashed before the conversion, so that it matches the bytes in the folder: WriteCard
        // likewise hashes the text exactly as it is to be written.
        file.hash = ContentHash(file.text);
        if (std::optional<std::string> wide = Utf8FromUtf16(file.text))
          file.text = std::move(*wide);
        if (LooksLikeVCard(file.text)) {
          file.readable = true;
          ++readableCards_;
        } else {
          Note(where + " is not a vCard file: left alone");
        }
      }
      // Unreadable files are listed too. Otherwise DecideStated would take their cards for removed
      // and could erase their entries, and Decide could write a new card over one.
      byName_.emplace(name, cards_.size());
      cards_.push_back(std::move(file));
    }
  }

  std::string InFolder(const std::string& name) const {
    return bluefern::InFolder(request_.folder, name);
  }

  CardFile* FileNamed(const std::string& name) {
    // The pointer goes into cards_, which does not grow after ReadFolder; Decide also relies on
    // this to get an index by subtraction.
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &cards_[it->second];
  }

  std::vector<EntryValues> ValuesOf(const std::vector<std::size_t>& present) const {
    std::vector<EntryValues> values;
    for (std::size_t i : present) values.push_back(ValuesFromRecord(CurrentRecord(i)));
    return values;
  }

  const PhoneRecord& CurrentRecord(std::size_t i) const {
    // The contents the entry will have after this sync. The element of records_ itself stays as
    // read, so that it can still be compared with the last state.
    return replacement_[i] ? *replacement_[i] : records_[i];
  }

  SyncedCard StateOf(const std::string& name, std::uint64_t cardHash,
                     const std::vector<std::size_t>& present) const {
    SyncedCard card{name, cardHash, {}};
    // Hashes the record with its NULs and blanks as they are, just as DecideStated does when it
    // compares with recordHash.
    for (std::size_t i : present) card.entries.push_back({ids_[i], RecordHash(CurrentRecord(i))});
    return card;
  }

  // The entries a card imports as, read the first time they are needed: an unchanged card's
  // are not.
  CardFile& Parsed(CardFile& file) {
    if (!file.parsed) ReadEntriesOf(file, request_.region);
    return file;
  }

  // The card for the entries, written over the file's own text where there is one (slots:
  // the entry of each of its numbers, none where that entry was erased).
  std::string CardText(CardFile* file, const std::vector<std::size_t>& present,
                       const std::vector<std::optional<std::size_t>>& slots = {}) {
    // present must not be empty, as values[0] and present[0] are read without a check; the callers
    // see to that.
    std::vector<EntryValues> values = ValuesOf(present);
    if (file == nullptr || !file->readable) {
      return VCardOf(values[0], ids_[present[0]].Text(), request_.version);
    }
    Parsed(*file);
    // Slots answer to file->imported by position: an erased entry leaves an empty slot rather than
    // moving the later ones up. With entries A, B, C and B erased, bySlot is A, none, C.
    std::vector<std::optional<EntryValues>> bySlot;
    for (const std::optional<std::size_t>& slot : slots) {
      bySlot.push_back(slot ? std::optional(ValuesFromRecord(CurrentRecord(*slot))) : std::nullopt);
    }
    // Merged with the flag true first, then read back the way an import would. If the first
    // entry's Comment does not come back as wanted, or no entry does, the merge is repeated with
    // false; the note is made only if Comment still differs after that.
    MergedCard merged = CardWithEntries(file->text, file->imported, bySlot, true);
    CardFile back;
    back.text = merged.text;
    ReadEntriesOf(back, request_.region);
    if (back.imported.empty() ||
        back.imported[0][field::kComment - 1] != values[0][field::kComment - 1]) {
      merged = CardWithEntries(file->text, file->imported, bySlot, false);
      back.text = merged.text;
      ReadEntriesOf(back, request_.region);
      if (!back.imported.empty() &&
          back.imported[0][field::kComment - 1] != values[0][field::kComment - 1]) {
        Note("the Comment of the entry of " + InFolder(file->name) +
             " is not written to its card: the card makes Comment of its e-mail, organisation "
             "and other properties, which it keeps; change them in a contacts program");
      }
    }
    return merged.text;
  }

  void WriteCard(const std::string& name, std::string text, const std::vector<std::size_t>& present,
                 bool isNew) {
    // Only queues the card; Apply writes it. The hash is taken here because text is moved away on
    // the next line.
    newState_.push_back(StateOf(name, ContentHash(text), present));
    writes_.emplace_back(name, std::move(text));
    ++(isNew ? result_.written : result_.rewritten);
  }

  // The card's entries into the phone book: in place of present, in order; more are added,
  // fewer erase the rest.
  void TakeIntoBook(const CardFile& file, const std::vector<std::size_t>& present) {
    // Pairs by position. With 3 records and 2 entries present, the first two are updated where
    // they differ and the third is appended; with 1 record and 2 present, the second entry is
    // erased.
    std::vector<std::size_t> now;
    for (std::size_t j = 0; j < file.records.size(); ++j) {
      if (j < present.size()) {
        const std::size_t i = present[j];
        if (!SameEntry(records_[i], file.records[j])) {
          replacement_[i] = file.records[j];
          ++result_.updated;
        }
        now.push_back(i);
      } else {
        now.push_back(Append(file.records[j], j == 0 ? file.uid : ""));
      }
    }
    for (std::size_t j = file.records.size(); j < present.size(); ++j) {
      erase_[present[j]] = true;
      ++result_.erased;
    }
    newState_.push_back(StateOf(file.name, file.hash, now));
  }

  // A new entry at the end; its identity the card's UID where that is a UUID no entry has.
  std::size_t Append(const PhoneRecord& record, const std::string& uid) {
    // Every per-entry vector gets its element in this method, else the shared index would break.
    // Growing records_ may move it, so a reference from CurrentRecord must not be held across the
    // call.
    EntryIdentity id = EntryIdentity::New();
    if (std::optional<UuidBytes> given = ParseUuid(uid)) {
      EntryIdentity adopted{*given};
      if (!indexOf_.contains(adopted)) id = adopted;
    }
    records_.push_back(record);
    ids_.push_back(id);
    replacement_.emplace_back();
    erase_.push_back(false);
    claimed_.push_back(true);
    appendedFrom_ = std::min(appendedFrom_, records_.size() - 1);
    indexOf_.emplace(id, records_.size() - 1);
    ++result_.added;
    return records_.size() - 1;
  }

  void Decide(const FolderState& before) {
    appendedFrom_ = records_.size();
    // Fixed before anything is appended: the loops below go over the entries read from the phone
    // book and leave out those this sync adds.
    const std::size_t bookSize = records_.size();
    std::vector<bool> stated(bookSize, false);
    std::vector<bool> cardStated(cards_.size(), false);
    // Done in a pass of its own, before DecideStated can append: stated has room only for the
    // first bookSize entries, and an appended one may take on an identity listed here.
    for (const SyncedCard& card : before) {
      for (const SyncedEntry& e : card.entries) {
        auto it = indexOf_.find(e.id);
        if (it != indexOf_.end()) stated[it->second] = true;
      }
      if (CardFile* file = FileNamed(card.name))
        cardStated[static_cast<std::size_t>(file - cards_.data())] = true;
    }
    for (const SyncedCard& card : before) DecideStated(card);
    if (leftForSync_ > 0) {
      const bool one = leftForSync_ == 1;
      Note(ToFolder()
               ? Plural(leftForSync_, "card", "cards") +
                     " removed from the folder since the last sync, " +
                     (one ? "its entry" : "their entries") +
                     " unchanged here: not written again; --sync erases " + (one ? "it" : "them")
               : Plural(leftForSync_, "entry", "entries") + " erased here since the last sync, " +
                     (one ? "its card" : "their cards") +
                     " unchanged in the folder: not taken in again; --sync removes " +
                     (one ? "it" : "them"));
    }

    // Entries that no card holds, by their contents, for new cards equal to them.
    std::unordered_multimap<std::uint64_t, std::size_t> free;
    for (std::size_t i = bookSize; i-- > 0;) {
      if (!stated[i] && !IsEmptyRecord(records_[i]))
        free.emplace(RecordHash(Normalised(records_[i])), i);
    }
    // Claims the lowest-placed equal entry that is still unclaimed, so two equal records take two
    // entries: with equals at 4 and 9 the first gets 4, the second 9.
    auto takeFree = [&](const PhoneRecord& record) -> std::optional<std::size_t> {
      auto [from, to] = free.equal_range(RecordHash(Normalised(record)));
      std::optional<std::size_t> best;
      for (auto it = from; it != to; ++it) {
        if (!claimed_[it->second] && SameEntry(records_[it->second], record) &&
            (!best || it->second < *best)) {
          best = it->second;
        }
      }
      if (best) claimed_[*best] = true;
      return best;
    };

    for (std::size_t c = 0; c < cards_.size(); ++c) {
      CardFile& file = cards_[c];
      if (cardStated[c] || !file.readable) continue;
      if (Parsed(file).records.empty()) continue;  // a card of no entry: nothing to pair
      std::vector<std::size_t> mine;
      std::vector<std::size_t> missing;
      for (std::size_t j = 0; j < file.records.size(); ++j) {
        if (std::optional<std::size_t> i = takeFree(file.records[j])) {
          mine.push_back(*i);
        } else {
          missing.push_back(j);
        }
      }
      // A one-way step to the folder must not add to the phone book, so the card is left alone as
      // a whole. The claims are given back so that the last loop can write cards for those
      // entries.
      if (!missing.empty() && !FromFolder()) {
        for (std::size_t i : mine) claimed_[i] = false;
        continue;  // the next import or sync takes it in
      }
      std::vector<std::size_t> now;
      std::size_t m = 0;
      // Restores the card's order, which later syncs need to match entries to slots. If the second
      // of three records is missing, now holds mine[0], the new entry, mine[1].
      for (std::size_t j = 0; j < file.records.size(); ++j) {
        if (std::find(missing.begin(), missing.end(), j) != missing.end()) {
          now.push_back(Append(file.records[j], j == 0 ? file.uid : ""));
        } else {
          now.push_back(mine[m++]);
        }
      }
      newState_.push_back(StateOf(file.name, file.hash, now));
      ++result_.unchanged;
      if (!missing.empty()) --result_.unchanged;
    }

    // Entries new in the phone book.
    result_.toFolder = ToFolder();
    for (std::size_t i = 0; i < bookSize; ++i) {
      if (IsEmptyRecord(records_[i])) ++result_.skippedEmpty;
      // A stated entry was left to DecideStated, even where its card could not be read; without
      // this test it could get a second card.
      if (stated[i] || claimed_[i] || IsEmptyRecord(records_[i]) || !ToFolder()) continue;
      const std::string name = ids_[i].Text() + ".vcf";
      if (byName_.contains(name)) {
        Note(InFolder(name) +
             " is there already but was not written by this sync: the entry "
             "whose card it would be is not written");
        continue;
      }
      WriteCard(name, CardText(nullptr, {i}), {i}, true);
    }
  }

  // Settles one card of the last sync by two questions: did its entries change here, and did its
  // file change in the folder. A side that did not change follows the other where the direction
  // allows; otherwise the old state is kept, so that the next sync meets the same difference
  // again. A change on one side wins over a removal on the other.
  void DecideStated(const SyncedCard& card) {
    CardFile* file = FileNamed(card.name);
    if (file != nullptr && !file->readable) {
      newState_.push_back(card);  // left for a sync that can read it
      return;
    }
    std::vector<std::size_t> present;
    std::vector<std::optional<std::size_t>> slots;  // by the card's numbers, as synced last
    bool bookChanged = false;
    // An entry that is gone, blank or claimed by an earlier card counts as erased from this one: a
    // gap in slots, nothing in present.
    for (const SyncedEntry& e : card.entries) {
      auto it = indexOf_.find(e.id);
      if (it == indexOf_.end() || IsEmptyRecord(records_[it->second]) || claimed_[it->second]) {
        bookChanged = true;
        slots.emplace_back();
        continue;
      }
      claimed_[it->second] = true;
      present.push_back(it->second);
      slots.emplace_back(it->second);
      if (RecordHash(records_[it->second]) != e.recordHash) bookChanged = true;
    }
    const bool bookErased = present.empty();
    const std::string where = InFolder(card.name);
    if (file == nullptr) {
      // Gone on both sides: without a push to newState_ the card is forgotten.
      if (bookErased) return;
      if (bookChanged) {
        if (ToFolder()) {
          Note(where +
               " was removed from the folder, but its entry was changed here: written "
               "again");
          WriteCard(card.name, CardText(nullptr, present), present, true);
        } else {
          newState_.push_back(card);
        }
        return;
      }
      if (Both()) {
        for (std::size_t i : present) {
          erase_[i] = true;
          ++result_.erased;
        }
      } else {
        ++leftForSync_;
        newState_.push_back(card);
      }
      return;
    }
    if (file->hash == card.cardHash) {
      if (bookErased) {
        if (ToFolder()) {
          // Not put in newState_, so the card drops out of the state as its file goes.
          removes_.push_back(card.name);
        } else {
          ++leftForSync_;
          newState_.push_back(card);
        }
      } else if (bookChanged) {
        if (ToFolder()) {
          WriteCard(card.name, CardText(file, present, slots), present, false);
        } else {
          newState_.push_back(card);
        }
      } else {
        newState_.push_back(card);
        ++result_.unchanged;
      }
      return;
    }
    // Changed in the folder.
    bool same = Parsed(*file).records.size() == present.size();
    // Compares with the phone book as it is now, not with the last state, so an edit outside what
    // entries hold, or the same change made on both sides, counts as in step and only the state is
    // renewed.
    for (std::size_t j = 0; same && j < present.size(); ++j) {
      same = SameEntry(records_[present[j]], file->records[j]);
    }
    if (same) {
      newState_.push_back(StateOf(card.name, file->hash, present));
      ++result_.unchanged;
      return;
    }
    if (!FromFolder()) {
      Note(where + " was changed by another program" +
           (bookChanged && !bookErased ? ", and its entry here too" : "") +
           ": left as it is; --sync or --import the folder to take the change in");
      newState_.push_back(card);
      return;
    }
    if (bookErased) {
      Note(where +
           " was changed in the folder after its entry was erased here: the entry is "
           "back");
      TakeIntoBook(*file, {});
      return;
    }
    if (bookChanged) {
      if (!Both()) {
        Note(where +
             " and its entry were both changed since the last sync: left as they are; "
             "--sync settles it");
        newState_.push_back(card);
        return;
      }
      ++result_.conflicts;
      // Taken before TakeIntoBook sets replacement_, whose contents ValuesOf would then return.
      // Each saved card gets a new identity, not the one the entry goes on using.
      for (const EntryValues& values : ValuesOf(present)) {
        conflictCards_ += VCardOf(values, EntryIdentity::New().Text(), request_.version);
      }
      Note(where +
           " and its entry were both changed since the last sync: the card's version "
           "is kept in both, the phone book's saved in " +
           std::string(kConflictsName));
    }
    TakeIntoBook(*file, present);
  }

  void Guard(const FolderState& before) {
    if (request_.forceDelete) return;
    // Refuses above half: of 10 entries 5 may go, 6 may not, and neither may the only entry of a
    // phone book. Appended entries are not in bookEntries_.
    const std::size_t erasing = static_cast<std::size_t>(result_.erased);
    if (erasing > 0 && 2 * erasing > bookEntries_) {
      throw SyncRefused(
          "the sync would erase " + std::to_string(erasing) + " of the " +
          Plural(bookEntries_, "entry", "entries") +
          " of the phone book, as their cards are "
          "gone from " +
          request_.folder + " (" + Plural(readableCards_, "card", "cards") + " there now, " +
          std::to_string(before.size()) +
          " at the last sync: a folder that "
          "did not mount, a phone that was reset?); nothing changed. Check the folder, or run "
          "again with --force-delete if they are to go");
    }
    const std::size_t removing = removes_.size();
    if (removing > 0 && 2 * removing > before.size()) {
      throw SyncRefused("the sync would remove " + std::to_string(removing) + " of the " +
                        Plural(before.size(), "card", "cards") + " synced last from " +
                        request_.folder + ", as their entries are gone from the phone book (" +
                        Plural(bookEntries_, "entry", "entries") +
                        " there now); nothing changed. Check the "
                        "phone book, or run again with --force-delete if they are to go");
    }
  }

  void Apply() {
    // The phone book comes first, then the cards, and the state last: if a step throws, the state
    // is not written and the next sync compares with the old one again.
    const bool bookChanges = result_.added > 0 || result_.updated > 0 || result_.erased > 0;
    if (bookChanges) {
      std::vector<PhoneRecord> kept;
      std::vector<EntryIdentity> keptIds;
      kept.reserve(records_.size());
      keptIds.reserve(records_.size());
      for (std::size_t i = 0; i < records_.size(); ++i) {
        // Erased entries are left out and the later ones move up; their identities move with them,
        // so cards still find them under their new numbers.
        if (erase_[i]) continue;
        kept.push_back(CurrentRecord(i));
        keptIds.push_back(ids_[i]);
      }
      if (kept.empty()) {
        book_.TruncatePhoneBook(0);
      } else {
        const RecordRun all[] = {RecordRun::WithIdentities(kept, keptIds)};
        book_.Rewrite(all);
      }
    }
    if (!writes_.empty()) folder_.WriteFiles(writes_);
    for (const std::string& name : removes_) {
      if (folder_.Remove(name)) {
        ++result_.removed;
      } else {
        Note(InFolder(name) + " was removed by another program during the sync");
      }
    }
    for (const std::string& name : scratches_) folder_.Remove(name);
    if (!removes_.empty() || !scratches_.empty()) folder_.Sync();
    if (!conflictCards_.empty()) {
      const std::string path = files_.ScratchPathFor(kPhoneBookName, kConflictsName);
      // Keeps the conflicts of earlier syncs: the new cards go after the text already there.
      std::string text = files_.IsFile(path) ? files_.ReadWhole(path) : std::string();
      files_.WriteWhole(path, text + conflictCards_, "tempcfl.tmp");
    }
    // Replaces the folder's whole state, so a card that no branch put into newState_ is no longer
    // known.
    states_.Set(folder_.Place(), std::move(newState_));
    states_.Write();
  }

  Files& files_;
  PhoneBook& book_;
  const SyncRequest& request_;
  Folder folder_;
  SyncStates states_;
  SyncResult result_;

  std::vector<PhoneRecord> records_;
  std::vector<EntryIdentity> ids_;
  std::vector<std::optional<PhoneRecord>> replacement_;
  std::vector<bool> erase_;
  std::vector<bool> claimed_;  // an entry that a card holds, in this sync
  std::unordered_map<EntryIdentity, std::size_t, IdentityHash> indexOf_;
  std::size_t bookEntries_ = 0;
  std::size_t leftForSync_ = 0;  // removals of one side that a one-way step does not carry
  std::size_t appendedFrom_ = 0;

  std::vector<CardFile> cards_;
  std::unordered_map<std::string, std::size_t> byName_;
  std::size_t readableCards_ = 0;
  std::vector<std::string> scratches_;

  FolderState newState_;
  std::vector<std::pair<std::string, std::string>> writes_;
  std::vector<std::string> removes_;
  std::string conflictCards_;
};

}  // namespace

// For example an export with 2 cards written, 1 rewritten, none removed, 5 unchanged and 1 empty
// entry gives "exported to F: 2 cards added, 1 changed, 0 removed; 5 in step; skipped 1 empty", F
// being the folder. Conflicts and notes are named only if there are some.
std::string SyncResult::Summary(const std::string& folder) const {
  // A one-way step changes one side only: the other's counts would always be naught.
  const std::string book = Plural(static_cast<std::size_t>(added), "entry", "entries") +
                           " added, " + std::to_string(updated) + " changed, " +
                           std::to_string(erased) + " erased";
  const std::string cards = Plural(written, "card", "cards") + " added, " +
                            std::to_string(rewritten) + " changed, " + std::to_string(removed) +
                            " removed";
  std::string line;
  switch (direction) {
    case SyncDirection::kToFolder:
      line = "exported to " + folder + ": " + cards;
      break;
    case SyncDirection::kFromFolder:
      line = "imported from " + folder + ": " + book;
      break;
    case SyncDirection::kBoth:
      line = "synced " + folder + ": the phone book: " + book + "; the folder: " + cards;
      break;
  }
  line += "; " + std::to_string(unchanged) + " in step";
  if (toFolder) line += "; skipped " + std::to_string(skippedEmpty) + " empty";
  if (conflicts > 0) {
    line += "; " + Plural(conflicts, "conflict", "conflicts") + " (the folder's card kept, the " +
            "phone book's version saved in " + kConflictsName + ")";
  }
  if (!notes.empty()) line += "; " + Plural(notes.size(), "note", "notes") + " above";
  return line;
}

SyncResult SyncFolder(Files& files, PhoneBook& book, const SyncRequest& request) {
  Sync sync(files, book, request);
  return sync.Run();
}

}  // namespace bluefern
