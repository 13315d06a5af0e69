// Entries known by their ten fields, as the doubles check of an import compares them: by
// their 272 bytes with NULs read as blanks, as the program's trimming leaves them. Import
// uses it to add no entry twice; a vdir export to write no card for an entry that another
// program's card of the folder already holds.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "store/phone_record.h"

namespace bluefern {

class EntrySet {
 public:
  // Knows the entries of known, and those of added as RememberAdded is told of them; added
  // is the caller's and must outlive the set. Indexes into it, not pointers, are kept, as
  // the caller's vector moves when it grows.
  EntrySet(std::vector<PhoneRecord> known, const std::vector<PhoneRecord>& added);

  // True when an entry equal to record (NULs in either read as blanks) is known.
  bool Contains(const PhoneRecord& record) const;
  // Pre: record is the last of added.
  void RememberAdded(const PhoneRecord& record);

 private:
  const PhoneRecord& At(std::size_t index) const;
  void Remember(const PhoneRecord& record, std::size_t index);

  std::vector<PhoneRecord> known_;  // NULs made blanks
  const std::vector<PhoneRecord>& added_;
  std::unordered_multimap<std::size_t, std::size_t> byHash_;
};

}  // namespace bluefern
