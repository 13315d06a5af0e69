// The in-memory sort against a plain exchange sort run record by record on the file's bytes:
// the same bytes and the same pass number shown, completed and stopped after any pass, on
// every field, for phone books of many shapes.
#include "store/sort_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "exchange_sort_reference.h"
#include "store/phone_book.h"
#include "store/phone_record.h"

namespace bluefern {
namespace {

using testing::Bytes;
using testing::FileOf;
using testing::ReferenceSort;
using testing::SortResult;

// The same through the in-memory functions, holding and writing the file as the Sort command
// does: the counted records (a partial last one padded with NULs) ordered, then the bytes past
// them; fewer than two records are left as they are.
SortResult InMemorySort(const Bytes& file, int k, std::int64_t stopInPass) {
  const std::int64_t n = CountRecords(static_cast<std::int64_t>(file.size()));
  std::vector<PhoneRecord> records(static_cast<std::size_t>(n), BlankRecord);
  for (std::size_t at = 0; at < file.size() && at < records.size() * kRecordBytes; ++at) {
    records[at / kRecordBytes].Bytes()[at % kRecordBytes] = file[at];
  }
  RecordOrder sorted = SortedOrder(records, k);
  std::int64_t passes = PassCount(sorted);
  if (stopInPass > 0 && n >= 2) passes = std::min(passes, stopInPass);
  SortResult result{file, passes};
  if (n < 2) return result;
  result.file.clear();
  for (std::uint32_t i : OrderAfterPasses(sorted, passes))
    result.file.insert(result.file.end(), records[i].Bytes().begin(), records[i].Bytes().end());
  if (file.size() > result.file.size()) {
    result.file.insert(result.file.end(), file.begin() + result.file.size(), file.end());
  }
  return result;
}

// Phone books of many shapes, each as file bytes.
struct Book {
  std::string name;
  Bytes file;
};

// Every field filled from a few characters, so that keys often tie or differ only in case,
// with blanks, NULs, digits and a byte above 127 among them.
PhoneRecord RandomRecord(std::mt19937& gen, const std::string& alphabet,
                         const std::string& prefix = "") {
  PhoneRecord r = BlankRecord;
  for (int k = 1; k <= kFieldCount; ++k) {
    int width = kFields[k - 1].width;
    int used = std::uniform_int_distribution<int>(0, 4)(gen);
    std::string text = prefix;
    for (int i = 0; i < used; ++i) {
      text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(gen)];
    }
    AssignField(r, k, text);
    if (std::uniform_int_distribution<int>(0, 5)(gen) == 0) {
      // A field never filled: NUL bytes all through.
      for (int b = 0; b < width; ++b) r.Bytes()[kFields[k - 1].offset + b] = 0;
    }
  }
  return r;
}

std::vector<Book> Books() {
  std::mt19937 gen(20240305);
  const std::string mixed = std::string("aAbB 0z~", 8) + std::string(1, '\0') + "\xe9";
  std::vector<Book> books;
  auto random = [&](int n, const std::string& alphabet, const std::string& prefix = "") {
    std::vector<PhoneRecord> records;
    for (int i = 0; i < n; ++i) records.push_back(RandomRecord(gen, alphabet, prefix));
    return records;
  };
  books.push_back({"empty", {}});
  books.push_back({"one entry", FileOf(random(1, mixed))});
  books.push_back({"two entries", FileOf(random(2, mixed))});
  books.push_back({"two entries, case only", FileOf(random(2, "aA"))});
  books.push_back({"random 60", FileOf(random(60, mixed))});
  books.push_back({"random 200", FileOf(random(200, "abcdefABCDEF 019"))});
  books.push_back({"case only 80", FileOf(random(80, "xX"))});
  // Keys alike in their first ten bytes (all of a Phone field but four).
  books.push_back({"long common prefix", FileOf(random(80, "aAbB \xe9", "Mc Donald-"))});
  // Sorted and reversed on every field at once: each field holds the entry's number.
  std::vector<PhoneRecord> ascending;
  for (int i = 0; i < 40; ++i) {
    PhoneRecord r = BlankRecord;
    std::string text = std::string(1, static_cast<char>('A' + i / 10)) + std::to_string(i % 10);
    for (int k = 1; k <= kFieldCount; ++k) AssignField(r, k, text);
    ascending.push_back(r);
  }
  books.push_back({"sorted", FileOf(ascending)});
  std::vector<PhoneRecord> descending(ascending.rbegin(), ascending.rend());
  books.push_back({"reversed", FileOf(descending)});
  std::vector<PhoneRecord> blanks = random(20, mixed);
  for (int i = 0; i < 20; i += 3) blanks[i] = BlankRecord;
  books.push_back({"blank records among others", FileOf(blanks)});
  // Partial last records: counted above half a record, not below, at half to the even count.
  for (int extra : {200, 100, 136}) {
    for (int whole : {1, 4, 5, 12}) {
      Bytes file = FileOf(random(whole + 1, mixed));
      file.resize(static_cast<std::size_t>(whole * kRecordBytes + extra));
      books.push_back(
          {std::to_string(whole) + " entries and " + std::to_string(extra) + " bytes", file});
    }
  }
  books.push_back({"100 bytes only", Bytes(100, 'q')});
  books.push_back({"200 bytes only", Bytes(200, 'q')});
  return books;
}

TEST(SortOrderTest, InMemorySortLeavesTheBytesAndPassNumberOfTheExchangeSort) {
  for (const Book& book : Books()) {
    for (int k = 1; k <= kFieldCount; ++k) {
      SortResult full = ReferenceSort(book.file, k, 0);
      SortResult ours = InMemorySort(book.file, k, 0);
      ASSERT_EQ(ours.shown, full.shown) << book.name << ", field " << k;
      ASSERT_TRUE(ours.file == full.file) << book.name << ", field " << k;
      // Stopped during pass s: the pass finishes, no other starts.
      for (std::int64_t s : {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{7},
                             full.shown - 1, full.shown, full.shown + 2}) {
        if (s < 1) continue;
        SortResult ref = ReferenceSort(book.file, k, s);
        SortResult mine = InMemorySort(book.file, k, s);
        ASSERT_EQ(mine.shown, ref.shown) << book.name << ", field " << k << ", stop " << s;
        ASSERT_TRUE(mine.file == ref.file) << book.name << ", field " << k << ", stop " << s;
      }
    }
  }
}

TEST(SortOrderTest, KeysFoldOnlyAToZAndCompareUnsigned) {
  struct Case {
    std::string a, b;
    int sign;  // of CompareKeys(a, b) on LastName
  } cases[] = {
      {"smith", "SMITH", 0}, {"Smith", "smiths", -1},
      {" zed", "0", -1},     {std::string(1, '\0'), " ", -1},
      {"\xe9", "z", 1},      {"\xe9", "\xc9", 1},
      {"[", "a", 1},         {"`", "A", 1},
      {"{", "Z", 1},         {"abc", "ABD", -1},
  };
  for (const Case& c : cases) {
    PhoneRecord a = BlankRecord, b = BlankRecord;
    AssignField(a, 2, c.a);
    AssignField(b, 2, c.b);
    int got = CompareKeys(a, b, 2);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
    EXPECT_EQ(SortKey(a, 2).size(), 20u);
  }
  PhoneRecord r = BlankRecord;
  AssignField(r, 8, "555-abc");
  EXPECT_EQ(SortKey(r, 8), "555-ABC       ");
}

TEST(SortOrderTest, PassCountIsOneMoreThanTheLongestWayForward) {
  struct Case {
    std::vector<std::string> names;
    std::int64_t passes;
  } cases[] = {
      {{}, 1},
      {{"a"}, 1},
      {{"a", "b", "c"}, 1},
      {{"c", "b", "a"}, 3},
      {{"b", "c", "d", "a"}, 4},  // a has three greater keys before it
      {{"d", "a", "b", "c"}, 2},  // one pass carries d to the end
      {{"B", "a", "b", "A"}, 3},
  };
  for (const Case& c : cases) {
    std::vector<PhoneRecord> records;
    for (const std::string& name : c.names) {
      records.push_back(BlankRecord);
      AssignField(records.back(), 1, name);
    }
    EXPECT_EQ(PassCount(SortedOrder(records, 1)), c.passes) << c.names.size();
  }
}

}  // namespace
}  // namespace bluefern
