#include "main/phone_book.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "platform/failure.h"

namespace bluefern {

namespace {

// Records moved per Read/Write call when a change rebuilds the file: a 32 767-entry phone book
// is copied in 32 calls each way instead of one per entry.
constexpr std::int64_t kChunkRecords = 1024;

// Copies records first to last of from into to, from record next on, and advances next.
void CopyRecords(const RecordFile& from, std::int64_t first, std::int64_t last, RecordFile& to,
                 std::int64_t& next, std::vector<std::uint8_t>& buffer) {
  for (std::int64_t n = first; n <= last;) {
    std::int64_t count = std::min(kChunkRecords, last - n + 1);
    from.Read(n, buffer, count);
    to.Write(next, buffer, count);
    n += count;
    next += count;
  }
}

}  // namespace

RecordNumber CountRecords(std::int64_t lengthBytes) {
  if (lengthBytes <= 0) return 0;
  std::int64_t whole = lengthBytes / kRecordBytes;
  std::int64_t rest = lengthBytes % kRecordBytes;
  if (2 * rest > kRecordBytes || (2 * rest == kRecordBytes && whole % 2 == 1)) ++whole;
  return static_cast<RecordNumber>(
      std::min<std::int64_t>(whole, std::numeric_limits<RecordNumber>::max()));
}

PhoneBook::PhoneBook(Files& files, std::string path, std::string scratch)
    : files_(files), path_(std::move(path)), scratch_(std::move(scratch)) {}

PhoneBook::~PhoneBook() { CloseQuietly(); }

void PhoneBook::OpenPhoneBook(RecordNumber& topRecord, RecordNumber& recordCount) {
  CloseQuietly();
  file_ = files_.OpenRecords(path_, kRecordBytes);
  try {
    recordCount = CountRecords(file_->LengthBytes());
    if (recordCount == 0) {
      // An empty phone book would leave the list with nothing to show or edit.
      PhoneRecord sample = SampleEntry();
      file_->Write(1, sample.Bytes());
      recordCount = 1;
    }
  } catch (...) {
    CloseQuietly();
    throw;
  }
  topRecord = std::max<RecordNumber>(1, recordCount - (kPageRows - 2));
}

void PhoneBook::LoadPage(RecordNumber topRecord, RecordNumber recordCount,
                         RecordNumber& pageCount) {
  pageCount = 0;
  if (topRecord < 1 || topRecord > recordCount) return;
  std::int64_t available = static_cast<std::int64_t>(recordCount) - topRecord + 1;
  int count = static_cast<int>(std::min<std::int64_t>(kPageRows, available));
  std::span<std::uint8_t> page(reinterpret_cast<std::uint8_t*>(pageBuffer_.data()),
                               sizeof(pageBuffer_));
  Book().Read(topRecord, page, count);
  pageCount = count;
}

void PhoneBook::ReadRecord(RecordNumber n, PhoneRecord& record) const {
  Book().Read(n, record.Bytes());
}

void PhoneBook::WriteRecord(RecordNumber n, const PhoneRecord& record) {
  Book().Write(n, record.Bytes());
}

void PhoneBook::TruncatePhoneBook(RecordNumber n) {
  if (n <= 0) {
    Close();
    DeleteFiles();
    return;
  }
  if (!IsOpen()) {
    if (!files_.Exists(path_)) return;
    file_ = files_.OpenRecords(path_, kRecordBytes);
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
    Close();
    return;
  }
  ReplaceWith(n, 0, 0);
}

void PhoneBook::InsertBlank(RecordNumber p, RecordNumber recordCount) {
  ReplaceWith(recordCount, 0, p);
  file_ = files_.OpenRecords(path_, kRecordBytes);
}

void PhoneBook::EraseRecord(RecordNumber n, RecordNumber recordCount) {
  if (recordCount <= 1) {
    // Erasing the last entry empties the phone book; the next open starts it afresh.
    Close();
    DeleteFiles();
    return;
  }
  ReplaceWith(recordCount, n, 0);
}

bool PhoneBook::IsOpen() const { return file_ != nullptr && file_->IsOpen(); }

void PhoneBook::Close() {
  std::unique_ptr<RecordFile> file = std::move(file_);
  if (file) file->Close();
}

RecordFile& PhoneBook::Book() const {
  if (!IsOpen()) throw PlatformFailure("phone book not open: " + path_);
  return *file_;
}

void PhoneBook::CloseQuietly() noexcept {
  try {
    Close();
  } catch (const PlatformFailure&) {
    // The handle is released whatever close reported; the failure being handled matters more.
  }
}

void PhoneBook::ReplaceWith(RecordNumber count, RecordNumber skip, RecordNumber insertAt) {
  std::unique_ptr<RecordFile> scratch;
  try {
    const RecordFile& book = Book();
    scratch = files_.CreateRecords(scratch_, kRecordBytes);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kChunkRecords * kRecordBytes));
    std::int64_t next = 1;
    if (insertAt > 0) {
      CopyRecords(book, 1, insertAt - 1, *scratch, next, buffer);
      scratch->Write(next++, BlankRecord.Bytes());
      CopyRecords(book, insertAt, count, *scratch, next, buffer);
    } else if (skip > 0) {
      CopyRecords(book, 1, skip - 1, *scratch, next, buffer);
      CopyRecords(book, skip + 1, count, *scratch, next, buffer);
    } else {
      CopyRecords(book, 1, count, *scratch, next, buffer);
    }
    // The new contents must be on the disk before the name points at them.
    scratch->Sync();
    scratch->Close();
    Close();
    files_.Rename(scratch_, path_);
    files_.SyncDirectory();
  } catch (...) {
    scratch.reset();
    CloseQuietly();
    // The phone book itself is untouched until the rename; only the half-built copy goes.
    try {
      if (files_.Exists(scratch_)) files_.Delete(scratch_);
    } catch (const PlatformFailure&) {
    }
    throw;
  }
}

void PhoneBook::DeleteFiles() {
  if (files_.Exists(path_)) files_.Delete(path_);
  if (files_.Exists(scratch_)) files_.Delete(scratch_);
  files_.SyncDirectory();
}

}  // namespace bluefern
