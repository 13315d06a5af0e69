// The reference for the sort tests: the exchange sort run record by record on a phone book's
// bytes, as plainly as it can be written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "store/phone_book.h"
#include "store/phone_record.h"

namespace bluefern::testing {

using Bytes = std::vector<std::uint8_t>;

// The file bytes of the records, in order.
inline Bytes FileOf(const std::vector<PhoneRecord>& records) {
  Bytes bytes;
  for (const PhoneRecord& r : records)
    bytes.insert(bytes.end(), r.Bytes().begin(), r.Bytes().end());
  return bytes;
}

struct SortResult {
  Bytes file;
  std::int64_t shown = 0;  // the last pass number on the progress panel
};

// The exchange sort as the command was first written: pass after pass over every adjacent
// pair of records (bytes past the end of the file reading as NUL), exchanged when the first
// key is greater; passes repeat while one exchanged, unless the user asked to stop during a
// pass (stopInPass, 0 for never). The command read each pair from the file and wrote it back,
// so that after a pass every record is there whole, a partial last one padded with NULs, and
// the bytes past the counted records are left as they were; with fewer than two records
// nothing is written at all.
inline SortResult ReferenceSort(Bytes file, int k, std::int64_t stopInPass) {
  const std::int64_t n = CountRecords(static_cast<std::int64_t>(file.size()));
  std::vector<Bytes> records(static_cast<std::size_t>(n), Bytes(kRecordBytes, 0));
  for (std::size_t at = 0; at < file.size() && at / kRecordBytes < records.size(); ++at) {
    records[at / kRecordBytes][at % kRecordBytes] = file[at];
  }
  auto key = [&](const Bytes& r) {
    std::string s;
    for (int b = 0; b < kFields[k - 1].width; ++b) {
      unsigned char c = r[kFields[k - 1].offset + b];
      s += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return s;
  };
  // A record's key is the same at every pass: worked out once, and exchanged with it.
  std::vector<std::string> keys;
  for (const Bytes& r : records) keys.push_back(key(r));
  auto greater = [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  };
  SortResult result;
  bool another = true, stop = false;
  for (std::int64_t pass = 1; another; ++pass) {
    result.shown = pass;
    another = false;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
      if (greater(keys[i], keys[i + 1])) {
        std::swap(records[i], records[i + 1]);
        std::swap(keys[i], keys[i + 1]);
        another = true;
      }
      if (pass == stopInPass) stop = true;
    }
    if (stop) another = false;
  }
  if (n >= 2) {
    if (file.size() < records.size() * kRecordBytes) file.resize(records.size() * kRecordBytes, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
      std::copy(records[i].begin(), records[i].end(),
                file.begin() + static_cast<std::ptrdiff_t>(i * kRecordBytes));
    }
  }
  result.file = std::move(file);
  return result;
}

}  // namespace bluefern::testing
