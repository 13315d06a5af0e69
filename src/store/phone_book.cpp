#include "store/phone_book.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/files/link_trust.h"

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

PhoneBook::PhoneBook(Files& files, std::string path, std::string scratch)
    : files_(files), path_(std::move(path)), scratch_(std::move(scratch)) {}

PhoneBook::~PhoneBook() { CloseQuietly(); }

void PhoneBook::OpenPhoneBook(RecordNumber& topRecord) {
  CloseQuietly();
  ForgetIdentities();
  file_ = OpenFile();
  try {
    recordCount_ = CountRecords(file_->LengthBytes());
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
    recordCount_ = CountRecords(file_->LengthBytes());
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
  if (n <= 0) {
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
  return files_.OpenRecords(path_, kRecordBytes);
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
    RefuseForeignLinks(path_);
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
  if (!identitiesUnsaved_) return;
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
