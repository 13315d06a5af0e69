// The phone book VEDIROZ.DAT: a headerless run of 272-byte records in entry order, and the
// page of up to sixteen entries that the list shows.
//
// Every change (writing an entry, shortening, opening a gap, erasing, sorting, importing)
// is one Rewrite: the new file is built in temp.tmp next to the phone book, forced to disk and
// renamed over it in one atomic step, so at every moment the file on disk is either the phone
// book from before the change or the one after it. Record numbers and counts are 32-bit: the
// file format itself has no limit. VEDIROZ.DAT may be a symbolic link, followed only when it
// belongs to the user or root (platform/files/link_trust.h): every open, rewrite and removal
// checks.
//
// Nothing is lost without a word. A phone book that may not be written (its mode, a read-only
// mount) is opened for reading: it is said once, and every change is refused. Bytes past the
// last entry that count as none (less than half a record) are kept in VEDIROZ.DAT.tail beside
// it before a change leaves them out. A phone book with other names (hard links) is said to
// have them at the first change, since only this name gets the new file.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kStore);

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "store/entry_identity.h"
#include "store/phone_record.h"

namespace bluefern {

using RecordNumber = std::int32_t;

inline constexpr int kPageRows = 16;
inline constexpr const char* kPhoneBookName = "VEDIROZ.DAT";
inline constexpr const char* kScratchName = "temp.tmp";
// The lock that LockPhoneBook holds is the phone book's name with this after it.
inline constexpr const char* kLockSuffix = ".lock";
// Bytes past the entries that a change leaves out are kept in the phone book's name with this
// after it (and ".2", ".3" ... when that is taken).
inline constexpr const char* kKeptTailSuffix = ".tail";

// The number of entries in a file of that many bytes: the length / 272, rounded to the
// nearest integer, halves to the even neighbour.
RecordNumber CountRecords(std::int64_t lengthBytes);

// Where the lock of the phone book at path lives: beside the file its links lead to.
std::string PhoneBookLockPath(Files& files, const std::string& path = kPhoneBookName);

// Takes the lock that keeps a second program off this phone book for the whole run, then
// removes a temp.tmp that a killed run left behind (the phone book itself is always whole).
// Throws PlatformFailure saying who holds the lock, or, before anything is touched, naming a
// symbolic link on the way to the phone book that belongs to another user.
std::unique_ptr<FileLock> LockPhoneBook(Files& files, const std::string& path = kPhoneBookName,
                                        const std::string& scratch = kScratchName);

// Throws PlatformFailure, before anything is touched, when the scratch file's name beside the
// phone book is taken by a folder: every change would fail on it, and the user would lose
// what was typed. For the runs that may change the phone book, at their start.
void RefuseScratchFolder(Files& files, const std::string& path = kPhoneBookName,
                         const std::string& scratch = kScratchName);

// Throws PlatformFailure, at the start of a run that shows the phone book, when there is none
// to show and none can be made: the file is missing and its folder may not be written, or
// it may only be read and holds no entry (the sample entry cannot go in). Every start would
// fail the same way. Opens the phone book (creating it empty when missing) and closes it.
void RefuseUnusablePhoneBook(Files& files, const std::string& path = kPhoneBookName);

// One piece of a rewritten phone book: records first to last of the phone book as it stands
// (with their identities), or records given in memory, as they stand or in a given order.
struct RecordRun {
  RecordNumber first = 1;
  RecordNumber last = 0;
  std::span<const PhoneRecord> records;
  // Empty, or a permutation of the records: order[j] is the index of the one written j-th.
  // The records are then the phone book's entries 1, 2, ... as they stand, and keep their
  // identities.
  std::span<const std::uint32_t> order;
  // For records given in memory: their identities, one each; empty for new ones.
  std::span<const EntryIdentity> identities;
  // For one record given in memory: the entry it replaces, whose identity it keeps (0: none).
  RecordNumber replaces = 0;

  static RecordRun Old(RecordNumber first, RecordNumber last) {
    return {first, last, {}, {}, {}, 0};
  }
  static RecordRun New(std::span<const PhoneRecord> records) { return {1, 0, records, {}, {}, 0}; }
  static RecordRun WithIdentities(std::span<const PhoneRecord> records,
                                  std::span<const EntryIdentity> identities) {
    return {1, 0, records, {}, identities, 0};
  }
  // Entry n changed to record: the same entry, with its identity.
  static RecordRun Changed(RecordNumber n, const PhoneRecord& record) {
    return {1, 0, {&record, 1}, {}, {}, n};
  }
  static RecordRun Reordered(std::span<const PhoneRecord> records,
                             std::span<const std::uint32_t> order) {
    return {1, 0, records, order, {}, 0};
  }
};

class PhoneBook {
 public:
  explicit PhoneBook(Files& files, std::string path = kPhoneBookName,
                     std::string scratch = kScratchName);
  ~PhoneBook();

  // Slot i (1 to 16) of the page buffer: entry TopRecord + i - 1 for i <= PageCount.
  PhoneRecord& Slot(int i) { return pageBuffer_[i - 1]; }
  const PhoneRecord& Slot(int i) const { return pageBuffer_[i - 1]; }

  // Opens the phone book (created when missing), counts its entries, writes the sample entry
  // into an empty one and puts topRecord at the top of the last page (RecordCount() - 14, at
  // least 1). Pre: the phone book is closed.
  void OpenPhoneBook(RecordNumber& topRecord);
  // Opens the phone book as it is (created empty when missing) and returns its number of
  // entries; for the commands that read the whole file by themselves.
  RecordNumber OpenAsItIs();
  // The number of entries: as the last open counted them, or as the last change through this
  // object left them (0 once the phone book is deleted). Kept while the phone book is closed.
  RecordNumber RecordCount() const { return recordCount_; }
  // Reads up to sixteen entries from topRecord on into slots 1 to 16.
  void LoadPage(RecordNumber topRecord, RecordNumber& pageCount);

  void ReadRecord(RecordNumber n, PhoneRecord& record) const;
  // Reads count entries from first on. Pre: the phone book is open.
  void ReadRecords(RecordNumber first, std::span<PhoneRecord> records) const;
  // The first n entries as they stand in the file, seen in place rather than read (a partial
  // last one padded with NULs): see FileView. Pre: the phone book is open.
  std::unique_ptr<FileView> ViewRecords(RecordNumber n) const;
  // Replaces entry n, crash-safely as Rewrite does; the phone book stays open.
  void WriteRecord(RecordNumber n, const PhoneRecord& record);

  // Leaves exactly the first n records when the file is longer, and closes the phone book in
  // every case. n = 0 leaves no phone book (and no temp.tmp) at all.
  void TruncatePhoneBook(RecordNumber n);
  // The same for its own entries, RecordCount(): what the end of the program leaves.
  void TruncatePhoneBook() { TruncatePhoneBook(recordCount_); }

  // Opens a gap at entry p (1 to RecordCount() + 1) holding BlankRecord: entries p on move
  // one place toward the end, and the count grows by one. The phone book stays open.
  void InsertBlank(RecordNumber p);
  // Removes entry n (1 to RecordCount()): later entries move one place toward the start, and
  // the count shrinks by one. The phone book is closed afterwards (and deleted when it held
  // only that entry).
  void EraseRecord(RecordNumber n);

  // Replaces the whole phone book, crash-safely, by the runs one after another, then the
  // tail bytes (a piece shorter than a record, kept after the last whole one), and counts
  // the entries of what it wrote. Old runs read the phone book as it stands, which must then
  // be open. The phone book is closed afterwards, also when the rewrite fails (and then
  // unchanged).
  void Rewrite(std::span<const RecordRun> runs, std::span<const std::uint8_t> tail = {});
  // The file's length in bytes. Pre: open.
  std::int64_t LengthBytes() const;

  // The identity of every entry as the phone book stands, in record order (see
  // entry_identity.h). Read from VEDIROZ.IDS once; when that no longer fits the records, they
  // are paired again by content, said once through the note sink, and written with the next
  // change, or by SaveIdentities.
  const IdentityTable& Identities();
  // Writes VEDIROZ.IDS where it does not hold the identities yet, for a command that hands
  // them out (a card's UID) without changing the phone book; not for one that may only be
  // read.
  void SaveIdentities();
  // Whether VEDIROZ.IDS holds the identities as Identities() gives them.
  bool IdentitiesKept() const { return identitiesKnown_ && !identitiesUnsaved_; }
  // Where the messages go that no command asked for: that entries were paired again, that
  // VEDIROZ.IDS could not be written. Unset, they are dropped.
  void SetNoteSink(std::function<void(const std::string&)> sink) { note_ = std::move(sink); }

  bool IsOpen() const;
  void Close();
  // Why the phone book, as last opened, may only be read ("Permission denied"); "" when it
  // may be changed.
  const std::string& ReadOnly() const { return readOnly_; }

 private:
  // Opens path_, refusing links that belong to another user.
  std::unique_ptr<RecordFile> OpenFile();
  // The open phone book. Pre: open.
  RecordFile& Book() const;
  // Closes the phone book where a failure is already on its way out.
  void CloseQuietly() noexcept;
  // Removes the phone book and any temp.tmp left behind.
  void DeleteFiles();
  // Reads the identities afresh at their next use.
  void ForgetIdentities();
  // VEDIROZ.IDS: beside the file the phone book's name leads to.
  std::string IdentitiesPath();
  // Replaces VEDIROZ.IDS by the identities of a phone book about to be made, and those of
  // the one it replaces.
  void WriteIdentities(const IdentityTable& now, const IdentityTable& before);
  void Note(const std::string& text) const {
    if (note_) note_(text);
  }
  // Throws PlatformFailure when the phone book may only be read.
  void RefuseChange() const;
  // Says, once a run, that the phone book just opened and counted may only be read.
  void NoteReadOnly();
  // Says, once a run (Files::FirstTime), that the phone book has other names, which a change
  // leaves behind.
  void TellOtherNames();
  // Keeps the bytes past the counted entries (see the top) before a change leaves them out.
  void KeepUncountedBytes();
  // Notes how many bytes past the counted entries a file of length bytes holds.
  void NoteUncounted(std::int64_t length);

  Files& files_;
  std::string path_;
  std::string scratch_;
  std::unique_ptr<RecordFile> file_;
  RecordNumber recordCount_ = 0;
  std::array<PhoneRecord, kPageRows> pageBuffer_{};
  IdentityTable identities_;
  bool identitiesKnown_ = false;
  bool identitiesUnsaved_ = false;
  std::function<void(const std::string&)> note_;
  std::string readOnly_;
  std::int64_t uncountedBytes_ = 0;
  // The bytes kept last: a change that failed and is tried again keeps them only once.
  std::vector<std::uint8_t> keptBytes_;
};

}  // namespace bluefern
