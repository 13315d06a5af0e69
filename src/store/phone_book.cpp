#include "store/phone_book.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/files/link_trust.h"
#include "platform/files/other_names.h"
#include "platform/standard_output.h"

namespace bluefern {

namespace {

// Records moved per Read/Write call when a change rebuilds the file: a 32 767-entry phone book
// is copied in 32 calls each way instead of one per entry.
constexpr std::int64_t kChunkRecords = 1024;

}  // namespace

RecordNumber CountRecords(std::int64_t lengthBytes) {
  if (lengthBytes <= 0) return 0;
  std::int64_t whole = lengthBytes / kRecordBytes;
  std::int64_t rest = lengthBytes % kRecordBytes;
  if (2 * rest > kRecordBytes || (2 * rest == kRecordBytes && whole % 2 == 1)) ++whole;
  return static_cast<RecordNumber>(
      std::min<std::int64_t>(whole, std::numeric_limits<RecordNumber>::max()));
}

std::string PhoneBookLockPath(Files& files, const std::string& path) {
  return files.Resolve(path) + kLockSuffix;
}

std::unique_ptr<FileLock> LockPhoneBook(Files& files, const std::string& path,
                                        const std::string& scratch) {
  // Before the lock is made or a scratch file removed beside where a planted link leads.
  RefuseForeignLinks(path);
  std::unique_ptr<FileLock> lock = files.LockExclusive(PhoneBookLockPath(files, path), path);
  const std::string stale = files.ScratchPathFor(path, scratch);
  try {
    if (files.IsFile(stale)) files.Delete(stale);
  } catch (const PlatformFailure&) {
    // Only tidiness is lost: the next change replaces it anyway.
  }
  return lock;
}

void RefuseScratchFolder(Files& files, const std::string& path, const std::string& scratch) {
  const std::string place = files.ScratchPathFor(path, scratch);
  if (!files.IsDirectory(place)) return;
  throw PlatformFailure(place + " is a folder, and every change to " + path +
                        " is built in a file of that name: move the folder away (or remove "
                        "it), then start bluefern again");
}

void RefuseUnusablePhoneBook(Files& files, const std::string& path) {
  const bool there = files.Exists(path);
  PhoneBook book(files, path);
  RecordNumber count = 0;
  try {
    try {
      count = book.OpenAsItIs();
    } catch (const PlatformFailure&) {
      // A file that is there, or a failure that passes, is the run's own start to meet: it
      // says what went wrong and starts again.
      if (there) return;
      count = book.OpenAsItIs();
    }
  } catch (const PlatformFailure& failure) {
    throw PlatformFailure(std::string(failure.what()) +
                          ": there is no phone book here and none can be made; start bluefern "
                          "in a folder you may write to (--dir DIR, or --data-dir)");
  }
  const std::string why = book.ReadOnly();
  try {
    book.Close();
  } catch (const PlatformFailure&) {
    return;  // as for a failing open
  }
  if (count == 0 && !why.empty()) {
    throw PlatformFailure(path + " is read-only (" + why +
                          ") and holds no entry, so there is nothing to show and the sample "
                          "entry cannot go in: make it writable (chmod u+w, or a writable "
                          "mount), or start bluefern where your phone book is");
  }
}

PhoneBook::PhoneBook(Files& files, std::string path, std::string scratch)
    : files_(files), path_(std::move(path)), scratch_(std::move(scratch)) {}

PhoneBook::~PhoneBook() { CloseQuietly(); }

void PhoneBook::OpenPhoneBook(RecordNumber& topRecord) {
  CloseQuietly();
  ForgetIdentities();
  file_ = OpenFile();
  try {
    const std::int64_t length = file_->LengthBytes();
    NoteUncounted(length);
    recordCount_ = CountRecords(length);
    NoteReadOnly();
    if (recordCount_ == 0) {
      // An empty phone book would leave the list with nothing to show or edit. The sample
      // goes in as a whole new file: written in place, a failed or killed write could leave
      // half an entry that later starts count as one.
      const PhoneRecord sample = SampleEntry();
      const RecordRun only[] = {RecordRun::New({&sample, 1})};
      Rewrite(only);
      file_ = OpenFile();
    }
  } catch (...) {
    CloseQuietly();
    throw;
  }
  topRecord = std::max<RecordNumber>(1, recordCount_ - (kPageRows - 2));
}

RecordNumber PhoneBook::OpenAsItIs() {
  CloseQuietly();
  ForgetIdentities();
  file_ = OpenFile();
  try {
    const std::int64_t length = file_->LengthBytes();
    NoteUncounted(length);
    recordCount_ = CountRecords(length);
    NoteReadOnly();
    return recordCount_;
  } catch (...) {
    CloseQuietly();
    throw;
  }
}

void PhoneBook::LoadPage(RecordNumber topRecord, RecordNumber& pageCount) {
  pageCount = 0;
  if (topRecord < 1 || topRecord > recordCount_) return;
  std::int64_t available = static_cast<std::int64_t>(recordCount_) - topRecord + 1;
  int count = static_cast<int>(std::min<std::int64_t>(kPageRows, available));
  std::span<std::uint8_t> page(reinterpret_cast<std::uint8_t*>(pageBuffer_.data()),
                               sizeof(pageBuffer_));
  Book().Read(topRecord, page, count);
  pageCount = count;
}

void PhoneBook::ReadRecord(RecordNumber n, PhoneRecord& record) const {
  Book().Read(n, record.Bytes());
}

void PhoneBook::ReadRecords(RecordNumber first, std::span<PhoneRecord> records) const {
  std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(records.data()),
                                records.size_bytes());
  if (!records.empty()) Book().Read(first, bytes, static_cast<std::int64_t>(records.size()));
}

std::unique_ptr<FileView> PhoneBook::ViewRecords(RecordNumber n) const {
  return Book().View(static_cast<std::size_t>(std::max<RecordNumber>(n, 0)) * kRecordBytes);
}

void PhoneBook::WriteRecord(RecordNumber n, const PhoneRecord& record) {
  // Written in place, a write that fails or is cut off halfway leaves an entry half old and
  // half new; a whole new file is either all old or all new.
  const RecordNumber count = std::max(n, CountRecords(Book().LengthBytes()));
  const RecordRun runs[] = {RecordRun::Old(1, n - 1), RecordRun::Changed(n, record),
                            RecordRun::Old(n + 1, count)};
  Rewrite(runs);
  file_ = OpenFile();
}

void PhoneBook::TruncatePhoneBook(RecordNumber n) {
  if (!readOnly_.empty()) {
    // Nothing the user asked for: a phone book that cannot be changed is only closed.
    Close();
    return;
  }
  if (n <= 0) {
    KeepUncountedBytes();
    Close();
    DeleteFiles();
    recordCount_ = 0;
    return;
  }
  if (!IsOpen()) {
    if (!files_.Exists(path_)) {
      recordCount_ = 0;
      return;
    }
    file_ = OpenFile();
  }
  std::int64_t length = 0;
  try {
    length = file_->LengthBytes();
  } catch (...) {
    CloseQuietly();
    throw;
  }
  // The exact length counts here, not the rounded one: a partial record past n must go too.
  if (length <= static_cast<std::int64_t>(n) * kRecordBytes) {
    recordCount_ = CountRecords(length);
    Close();
    return;
  }
  const RecordRun prefix[] = {RecordRun::Old(1, n)};
  Rewrite(prefix);
}

void PhoneBook::InsertBlank(RecordNumber p) {
  const RecordRun gap[] = {RecordRun::Old(1, p - 1), RecordRun::New({&BlankRecord, 1}),
                           RecordRun::Old(p, recordCount_)};
  Rewrite(gap);
  file_ = OpenFile();
}

void PhoneBook::EraseRecord(RecordNumber n) {
  if (recordCount_ <= 1) {
    // Erasing the last entry empties the phone book; the next open starts it afresh.
    RefuseChange();
    TellOtherNames();
    KeepUncountedBytes();
    Close();
    DeleteFiles();
    recordCount_ = 0;
    return;
  }
  const RecordRun without[] = {RecordRun::Old(1, n - 1), RecordRun::Old(n + 1, recordCount_)};
  Rewrite(without);
}

bool PhoneBook::IsOpen() const { return file_ != nullptr && file_->IsOpen(); }

void PhoneBook::Close() {
  std::unique_ptr<RecordFile> file = std::move(file_);
  if (file) file->Close();
}

std::unique_ptr<RecordFile> PhoneBook::OpenFile() {
  RefuseForeignLinks(path_);
  std::unique_ptr<RecordFile> file = files_.OpenRecords(path_, kRecordBytes);
  readOnly_ = file->ReadOnly();
  return file;
}

void PhoneBook::NoteReadOnly() {
  // An empty one is refused at the start instead: it has nothing to browse.
  if (readOnly_.empty() || recordCount_ == 0 || !files_.FirstTime(path_ + " is read-only")) {
    return;
  }
  ErrorOutput() << "bluefern: " << path_ << " is read-only (" << readOnly_
                << "): it can be browsed, searched, dialed and exported, and every change "
                   "is refused; to change it, make it writable (chmod u+w, or a writable "
                   "mount) and start again\n";
}

void PhoneBook::RefuseChange() const {
  if (readOnly_.empty()) return;
  throw PlatformFailure(path_ + " is read-only (" + readOnly_ +
                        "): the change is not made; make it writable to change it");
}

void PhoneBook::TellOtherNames() {
  const OtherNames names = OtherNamesOf(files_.Resolve(path_));
  if (names.count == 0 || !files_.FirstTime(path_ + " has other names")) return;
  std::string which;
  for (const std::string& name : names.inItsFolder) which += (which.empty() ? "" : ", ") + name;
  const int elsewhere = names.count - static_cast<int>(names.inItsFolder.size());
  if (elsewhere > 0) {
    which += (which.empty() ? "" : ", and ") + std::to_string(elsewhere) + " outside its folder";
  }
  ErrorOutput() << "bluefern: " << path_ << " has "
                << (names.count == 1 ? "another name"
                                     : std::to_string(names.count) + " other names")
                << (names.count == 1 ? " (a hard link): " : " (hard links): ") << which
                << ". Every change writes the phone book anew under " << path_ << " alone, so "
                << (names.count == 1 ? "that name keeps" : "those keep")
                << " the phone book as it was before this change\n";
}

void PhoneBook::NoteUncounted(std::int64_t length) {
  uncountedBytes_ = std::max<std::int64_t>(
      0, length - static_cast<std::int64_t>(CountRecords(length)) * kRecordBytes);
}

void PhoneBook::KeepUncountedBytes() {
  if (uncountedBytes_ == 0 || !IsOpen()) return;
  const std::int64_t length = Book().LengthBytes();
  const RecordNumber count = CountRecords(length);
  const std::int64_t past = length - static_cast<std::int64_t>(count) * kRecordBytes;
  uncountedBytes_ = 0;
  if (past <= 0) return;
  PhoneRecord after;
  Book().Read(count + 1, after.Bytes());
  std::vector<std::uint8_t> bytes(after.Bytes().begin(), after.Bytes().begin() + past);
  if (bytes == keptBytes_) return;
  const std::string kept = files_.KeepBeside(files_.Resolve(path_), kKeptTailSuffix, bytes);
  keptBytes_ = std::move(bytes);
  ErrorOutput() << "bluefern: " << path_ << " ended in " << past
                << " bytes that make no whole entry (its " << length
                << " bytes are not a multiple of " << kRecordBytes << "): they are kept in " << kept
                << " and left out of the phone book\n";
}

RecordFile& PhoneBook::Book() const {
  if (!IsOpen()) ProgrammingError("phone book used while closed: " + path_);
  return *file_;
}

void PhoneBook::CloseQuietly() noexcept {
  try {
    Close();
  } catch (const PlatformFailure&) {
    // The handle is released whatever close reported; the failure being handled matters more.
  }
}

std::int64_t PhoneBook::LengthBytes() const { return Book().LengthBytes(); }

void PhoneBook::Rewrite(std::span<const RecordRun> runs, std::span<const std::uint8_t> tail) {
  IdentityTable made;
  try {
    RefuseChange();
    RefuseForeignLinks(path_);
    TellOtherNames();
    if (tail.empty()) KeepUncountedBytes();
    const IdentityTable before = Identities();
    auto identityOf = [&](RecordNumber n) {
      return n >= 1 && static_cast<std::size_t>(n) <= before.Size() ? before.ids[n - 1]
                                                                    : EntryIdentity::New();
    };
    // Written byte by byte position, so that a tail shorter than a record fits too.
    std::unique_ptr<Replacement> replacement = files_.Replace(path_, scratch_, 1);
    RecordFile& scratch = replacement->File();
    std::vector<PhoneRecord> buffer;
    std::int64_t next = 1;
    auto putBytes = [&](std::span<const std::uint8_t> bytes) {
      if (bytes.empty()) return;
      scratch.Write(next, bytes, static_cast<std::int64_t>(bytes.size()));
      next += static_cast<std::int64_t>(bytes.size());
    };
    auto put = [&](std::span<const PhoneRecord> records) {
      for (const PhoneRecord& record : records) made.hashes.push_back(RecordHash(record));
      putBytes({reinterpret_cast<const std::uint8_t*>(records.data()), records.size_bytes()});
    };
    for (const RecordRun& run : runs) {
      if (!run.order.empty()) {
        // Put in their new order a chunk at a time, so that the copy stays in the cache.
        for (std::size_t j = 0; j < run.order.size();) {
          std::size_t count =
              std::min(run.order.size() - j, static_cast<std::size_t>(kChunkRecords));
          buffer.resize(count);
          for (PhoneRecord& r : buffer) {
            const std::uint32_t from = run.order[j++];
            made.ids.push_back(run.identities.empty()
                                   ? identityOf(static_cast<RecordNumber>(from) + 1)
                                   : run.identities[from]);
            r = run.records[from];
          }
          put(buffer);
        }
        continue;
      }
      if (!run.records.empty()) {
        for (std::size_t i = 0; i < run.records.size(); ++i) {
          made.ids.push_back(i < run.identities.size() ? run.identities[i]
                             : run.replaces > 0        ? identityOf(run.replaces)
                                                       : EntryIdentity::New());
        }
        put(run.records);
        continue;
      }
      for (std::int64_t n = run.first; n <= run.last;) {
        std::int64_t count = std::min<std::int64_t>(kChunkRecords, run.last - n + 1);
        buffer.resize(static_cast<std::size_t>(count));
        ReadRecords(static_cast<RecordNumber>(n), buffer);
        for (std::int64_t k = 0; k < count; ++k) {
          made.ids.push_back(identityOf(static_cast<RecordNumber>(n + k)));
        }
        put(buffer);
        n += count;
      }
    }
    putBytes(tail);
    Close();
    // Both tables, before the new records take the name: whichever phone book a kill leaves
    // finds its identities.
    WriteIdentities(made, before);
    identitiesUnsaved_ = false;
    replacement->Commit();
    recordCount_ = CountRecords(next - 1);
  } catch (...) {
    CloseQuietly();
    throw;
  }
  identities_ = std::move(made);
}

const IdentityTable& PhoneBook::Identities() {
  if (identitiesKnown_) return identities_;
  std::vector<std::uint64_t> hashes;
  const bool wasOpen = IsOpen();
  if (wasOpen || files_.IsFileOrFail(path_)) {
    if (!wasOpen) file_ = OpenFile();
    try {
      const RecordNumber count = CountRecords(Book().LengthBytes());
      hashes.reserve(static_cast<std::size_t>(count));
      std::vector<PhoneRecord> buffer;
      for (RecordNumber n = 1; n <= count;) {
        const RecordNumber chunk =
            static_cast<RecordNumber>(std::min<std::int64_t>(kChunkRecords, count - n + 1));
        buffer.resize(static_cast<std::size_t>(chunk));
        ReadRecords(n, buffer);
        for (const PhoneRecord& record : buffer) hashes.push_back(RecordHash(record));
        n += chunk;
      }
    } catch (...) {
      if (!wasOpen) CloseQuietly();
      throw;
    }
    if (!wasOpen) Close();
  }
  const std::string path = IdentitiesPath();
  RefuseForeignLinks(path);
  std::optional<IdentityFile> stored;
  const bool there = files_.IsFileOrFail(path);
  if (there) stored = IdentityFile::FromBytes(files_.ReadWhole(path));
  if (stored && (stored->now.hashes == hashes || stored->before.hashes == hashes)) {
    identities_ = stored->now.hashes == hashes ? std::move(stored->now) : std::move(stored->before);
    identitiesKnown_ = true;
    return identities_;
  }
  PairingResult paired = PairByContent(stored ? stored->now : IdentityTable{}, hashes);
  if (there && !hashes.empty()) {
    Note(std::string(kPhoneBookName) + " is not as " + kIdentitiesName +
         " describes it (another program changed it, or a change was cut off): its " +
         std::to_string(hashes.size()) + " entries were paired again by their contents, " +
         std::to_string(paired.kept) + " kept their identity, " + std::to_string(paired.fresh) +
         " got a new one");
  }
  identities_ = std::move(paired.table);
  identitiesKnown_ = true;
  identitiesUnsaved_ = !hashes.empty() || there;
  return identities_;
}

void PhoneBook::ForgetIdentities() {
  // Kept only while the file is surely the one they were read for; the next look pairs
  // them with the file as another program may have left it.
  if (identitiesUnsaved_) return;
  identitiesKnown_ = false;
}

void PhoneBook::SaveIdentities() {
  Identities();
  // A phone book that may only be read is not changed, nor what lies beside it: the
  // identities handed out are then those paired for this run.
  if (!identitiesUnsaved_ || !readOnly_.empty()) return;
  WriteIdentities(identities_, identities_);
  identitiesUnsaved_ = false;
}

std::string PhoneBook::IdentitiesPath() { return files_.ScratchPathFor(path_, kIdentitiesName); }

void PhoneBook::WriteIdentities(const IdentityTable& now, const IdentityTable& before) {
  const std::string path = IdentitiesPath();
  RefuseForeignLinks(path);
  files_.WriteWhole(path, IdentityFile{now, before}.Bytes(), kIdentitiesScratchName);
}

void PhoneBook::DeleteFiles() {
  RefuseForeignLinks(path_);
  const std::string book = files_.Resolve(path_);
  const std::string scratch = files_.ScratchPathFor(path_, scratch_);
  if (files_.Exists(book)) files_.Delete(book);
  if (files_.Exists(scratch)) files_.Delete(scratch);
  const std::string identities = IdentitiesPath();
  RefuseForeignLinks(identities);
  if (files_.Exists(identities)) files_.Delete(identities);
  identities_ = IdentityTable{};
  identitiesKnown_ = true;
  identitiesUnsaved_ = false;
  files_.SyncDirectoryOf(book);
}

}  // namespace bluefern
