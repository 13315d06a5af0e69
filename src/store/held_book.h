// The whole phone book at hand, for a command that puts its entries in a new order and writes
// them back in one rewrite (Sort): the counted entries, a partial last one padded with NULs,
// and the bytes past them (less than half a record), which stay after the last entry. The
// entries are seen where the file lies in memory (FileView), not copied.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kStore);

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/files/file_view.h"
#include "store/phone_book.h"
#include "store/phone_record.h"

namespace bluefern {

class HeldBook {
 public:
  // Takes in the n entries of the open phone book (n as OpenAsItIs counted them) and the
  // bytes after them.
  HeldBook(PhoneBook& book, RecordNumber n);

  std::span<const PhoneRecord> Records() const { return records_; }

  // Replaces the phone book, crash-safely, by the held entries in the order given (a
  // permutation: order[j] is the index of the entry that goes to place j), then the bytes
  // past them. The phone book is closed afterwards. Should the file have lost a page since
  // it was taken in, the rewrite fails and the file stays as it is.
  void WriteInOrder(PhoneBook& book, std::span<const std::uint32_t> order) const;

 private:
  std::unique_ptr<FileView> view_;
  std::span<const PhoneRecord> records_;
  std::vector<std::uint8_t> tail_;
};

}  // namespace bluefern
