// The phone book VEDIROZ.DAT: a headerless run of 272-byte records in entry order, and the
// page of up to sixteen entries that the list shows.
//
// Every change that moves entries (shortening, opening a gap, erasing) builds the new file in
// temp.tmp, forces it to disk and renames it over the phone book in one atomic step, so at
// every moment the file on disk is either the phone book from before the change or the one
// after it. Record numbers and counts are 32-bit: the file format itself has no limit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "main/phone_record.h"
#include "platform/files.h"

namespace bluefern {

using RecordNumber = std::int32_t;

inline constexpr int kPageRows = 16;
inline constexpr const char* kPhoneBookName = "VEDIROZ.DAT";
inline constexpr const char* kScratchName = "temp.tmp";

// The number of entries in a file of that many bytes: the length / 272, rounded to the
// nearest integer, halves to the even neighbour.
RecordNumber CountRecords(std::int64_t lengthBytes);

class PhoneBook {
 public:
  explicit PhoneBook(Files& files, std::string path = kPhoneBookName,
                     std::string scratch = kScratchName);
  ~PhoneBook();

  // Slot i (1 to 16) of the page buffer: entry TopRecord + i - 1 for i <= PageCount.
  PhoneRecord& Slot(int i) { return pageBuffer_[i - 1]; }
  const PhoneRecord& Slot(int i) const { return pageBuffer_[i - 1]; }

  // Opens the phone book (created when missing), counts its entries, writes the sample entry
  // into an empty one and puts topRecord at the top of the last page (recordCount - 14, at
  // least 1). Pre: the phone book is closed.
  void OpenPhoneBook(RecordNumber& topRecord, RecordNumber& recordCount);
  // Reads up to sixteen entries from topRecord on into slots 1 to 16.
  void LoadPage(RecordNumber topRecord, RecordNumber recordCount, RecordNumber& pageCount);

  void ReadRecord(RecordNumber n, PhoneRecord& record) const;
  void WriteRecord(RecordNumber n, const PhoneRecord& record);

  // Leaves exactly the first n records when the file is longer, and closes the phone book in
  // every case. n = 0 leaves no phone book (and no temp.tmp) at all.
  void TruncatePhoneBook(RecordNumber n);

  // Opens a gap at entry p (1 to recordCount + 1) holding BlankRecord: entries p to
  // recordCount move one place toward the end. The phone book stays open.
  void InsertBlank(RecordNumber p, RecordNumber recordCount);
  // Removes entry n (1 to recordCount): later entries move one place toward the start. The
  // phone book is closed afterwards (and deleted when it held only that entry).
  void EraseRecord(RecordNumber n, RecordNumber recordCount);

  bool IsOpen() const;
  void Close();

 private:
  // The open phone book; throws PlatformFailure when it is closed.
  RecordFile& Book() const;
  // Closes the phone book where a failure is already on its way out.
  void CloseQuietly() noexcept;
  // Writes temp.tmp from the phone book's first count records, with record skip left out
  // (0: none) or a BlankRecord put in at position insertAt (0: none), forces it to disk and
  // renames it over the phone book. The phone book is closed afterwards, also on failure.
  void ReplaceWith(RecordNumber count, RecordNumber skip, RecordNumber insertAt);
  // Removes the phone book and any temp.tmp left behind.
  void DeleteFiles();

  Files& files_;
  std::string path_;
  std::string scratch_;
  std::unique_ptr<RecordFile> file_;
  std::array<PhoneRecord, kPageRows> pageBuffer_{};
};

}  // namespace bluefern
