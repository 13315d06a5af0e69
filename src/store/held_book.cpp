/*
 * Holds the entries as a span into the file view and copies only the leftover bytes, for one
 * reordering rewrite.
 */
#include "store/held_book.h"

namespace bluefern {

HeldBook::HeldBook(PhoneBook& book, RecordNumber n)
    : view_(book.ViewRecords(n)),
      records_(reinterpret_cast<const PhoneRecord*>(view_->Bytes().data()),
               static_cast<std::size_t>(n)) {
  // 600 bytes with n = 2 leave a tail of 56; 700 with n = 3 give -116, so none.
  const std::int64_t past = book.LengthBytes() - static_cast<std::int64_t>(n) * kRecordBytes;
  if (past > 0) {
    PhoneRecord after;
    book.ReadRecord(n + 1, after);
    tail_.assign(after.Bytes().begin(), after.Bytes().begin() + past);
  }
}

void HeldBook::WriteInOrder(PhoneBook& book, std::span<const std::uint32_t> order) const {
  const RecordRun all[] = {RecordRun::Reordered(records_, order)};
  book.Rewrite(all, tail_);
}

}  // namespace bluefern
