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
// pair of records read from the file (bytes past its end reading as NUL), each pair written
// back, exchanged when the first key is greater; passes repeat while one exchanged, unless
// the user asked to stop during a pass (stopInPass, 0 for never).
inline SortResult ReferenceSort(Bytes file, int k, std::int64_t stopInPass) {
  const std::int64_t n = CountRecords(static_cast<std::int64_t>(file.size()));
  auto read = [&](std::int64_t i) {
    Bytes r(kRecordBytes, 0);
    for (std::int64_t b = 0; b < kRecordBytes; ++b) {
      std::size_t at = static_cast<std::size_t>((i - 1) * kRecordBytes + b);
      if (at < file.size()) r[b] = file[at];
    }
    return r;
  };
  auto write = [&](std::int64_t i, const Bytes& r) {
    std::size_t end = static_cast<std::size_t>(i * kRecordBytes);
    if (file.size() < end) file.resize(end, 0);
    std::copy(r.begin(), r.end(), file.begin() + static_cast<std::ptrdiff_t>(end - kRecordBytes));
  };
  auto key = [&](const Bytes& r) {
    std::string s;
    for (int b = 0; b < kFields[k - 1].width; ++b) {
      unsigned char c = r[kFields[k - 1].offset + b];
      s += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return s;
  };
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
    for (std::int64_t i = 1; i <= n - 1; ++i) {
      Bytes a = read(i), b = read(i + 1);
      if (greater(key(a), key(b))) {
        std::swap(a, b);
        another = true;
      }
      write(i, a);
      write(i + 1, b);
      if (pass == stopInPass) stop = true;
    }
    if (stop) another = false;
  }
  result.file = std::move(file);
  return result;
}

}  // namespace bluefern::testing
