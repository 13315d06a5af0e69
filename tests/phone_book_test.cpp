/*
 * Checks the phone book's storage on real files in a scratch directory: counting and paging, the
 * layout of a record, changes in place, and the changes that alter the file's length. A typical
 * test writes numbered entries as raw bytes, opens the book, makes one change and compares the
 * whole file with bytes built independently in memory. Tests that insert, erase or truncate also
 * look at the scratch file and at whether the book is still open, since InsertBlank leaves it open
 * while EraseRecord and TruncatePhoneBook close it. Injected faults then show that an interrupted
 * change leaves a whole old or new file.
 */
#include "store/phone_book.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files/files.h"
#include "store/held_book.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;

// The length is passed explicitly because a record may hold NUL bytes, at which a plain C string
// conversion would stop.
std::string RecordBytes(const PhoneRecord& record) {
  return std::string(reinterpret_cast<const char*>(record.Bytes().data()), kRecordBytes);
}

// Entry i carries its number in several fields, so a record moved to the wrong place shows.
PhoneRecord Entry(int i) {
  PhoneRecord record = BlankRecord;
  AssignField(record.FirstName, "Entry " + std::to_string(i));
  AssignField(record.LastName, "Last " + std::to_string(i));
  AssignField(record.Phone, "555-" + std::to_string(i));
  AssignField(record.Comment, "comment for entry " + std::to_string(i));
  return record;
}

// Both ends are included, so Entries(1, 3) is 816 bytes, and Entries(1, 1) + Entries(3, 6) is what
// erasing entry 2 of 6 must leave.
std::string Entries(int first, int last) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(last - first + 1) * kRecordBytes);
  for (int i = first; i <= last; ++i) bytes += RecordBytes(Entry(i));
  return bytes;
}

// A failed ASSERT here ends only this helper; the calling test is marked as failed but runs on.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// A missing file reads as an empty string, so tests that care about the difference ask fs::exists
// as well.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file cut into records of 272 bytes, a short last one filled up with NULs.
std::vector<std::string> SplitRecords(const std::string& bytes, int count) {
  // The caller's count decides what becomes of a partial tail: 3 entries and 200 bytes with count
  // 4 give a fourth record with 72 NULs at its end, while 100 bytes with count 3 are left out.
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) {
    // The start is capped at the size because substr throws when it begins past the end; a record
    // wholly beyond the bytes becomes NULs.
    std::string record =
        bytes.substr(std::min(bytes.size(), std::size_t(i) * kRecordBytes), kRecordBytes);
    record.resize(kRecordBytes, '\0');
    records.push_back(record);
  }
  return records;
}

std::string Join(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record;
  return bytes;
}

// Every test runs in a fresh directory of its own: the phone book's names are relative.
class PhoneBookTest : public ::testing::Test {
 protected:
  // Runs after tests that have closed the book themselves too, so Close has to accept a book that
  // is not open.
  void TearDown() override { book_.Close(); }

  // A leftover temp.tmp, longer than any result, from a change that was cut short.
  void PlantStaleScratch() { WriteFile(kScratchName, std::string(50 * kRecordBytes, 'S')); }

  // recordCount_ is a copy taken at opening. It does not follow later changes, so tests use it as
  // the count before a change and ask book_.RecordCount() for the count after it.
  void Open() {
    book_.OpenPhoneBook(topRecord_);
    recordCount_ = book_.RecordCount();
  }

  // The order of these members matters: the scratch directory comes first, so it exists before the
  // book is built and goes only after the book is destroyed, and files_ must exist before book_
  // receives it.
  testing::ScratchDirectory dir_;
  Files files_;
  PhoneBook book_{files_};
  RecordNumber topRecord_ = -1;
  RecordNumber recordCount_ = -1;
};

TEST(CountRecordsTest, RoundsToNearestWithHalvesToEven) {
  struct Case {
    std::int64_t bytes;
    RecordNumber count;
  };
  // The count is bytes / 272 rounded, a half going to the even neighbour: 408 bytes are 1.5 and
  // count as 2, but 1224 bytes are 4.5 and count as 4. The last case would be 3000000000 and is
  // held at the largest 32-bit signed value instead of wrapping.
  const Case cases[] = {
      {0, 0},
      {135, 0},
      {136, 0},  // 0.5
      {137, 1},
      {271, 1},
      {272, 1},
      {272 + 136, 2},  // 1.5
      {816 + 100, 3},
      {816 + 136, 4},  // 3.5
      {816 + 200, 4},
      {272 * 4 + 136, 4},  // 4.5
      {272 * 4 + 137, 5},
      {272LL * 40000, 40000},
      {272LL * 3000000000, 2147483647},  // more entries than a record number holds
  };
  for (const Case& c : cases) EXPECT_EQ(CountRecords(c.bytes), c.count) << c.bytes << " bytes";
}

TEST(PhoneRecordTest, FieldsSitAtTheirOffsets) {
  struct Layout {
    int k;
    std::size_t offset;
    std::size_t width;
  };
  // The offsets are written out rather than taken from kFields, so a change to that table cannot
  // move both sides of the comparison. Each field starts where the one before ends, and the last
  // ends at 204 + 68 = 272.
  const Layout layout[] = {{1, 0, 20},   {2, 20, 20},  {3, 40, 30},  {4, 70, 30},  {5, 100, 20},
                           {6, 120, 20}, {7, 140, 20}, {8, 160, 14}, {9, 174, 30}, {10, 204, 68}};
  PhoneRecord record;
  // Stepping by 7 modulo 256 repeats only after 256 bytes, so a field read from a slightly wrong
  // offset gives different bytes.
  for (int i = 0; i < kRecordBytes; ++i) record.Bytes()[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::string bytes = RecordBytes(record);
  for (const Layout& field : layout) {
    EXPECT_EQ(FieldText(record, field.k), bytes.substr(field.offset, field.width)) << field.k;
  }
  EXPECT_EQ(record.Bytes().data(), reinterpret_cast<const std::uint8_t*>(&record));
}

TEST(PhoneRecordTest, AssignFieldCutsPadsAndStaysInsideTheField) {
  struct Case {
    int k;
    std::string text;
    std::string expected;
  };
  // Field 8 is 14 wide, so its text is cut right after the number; shorter texts are filled up
  // with blanks. The NUL in the field 2 case must be copied like any other character, not end the
  // text.
  const Case cases[] = {
      {1, "Ann", "Ann" + std::string(17, ' ')},
      {8, "(555) 010-4477 ext 9", "(555) 010-4477"},
      {9, "USA", "USA" + std::string(27, ' ')},
      {10, "", std::string(68, ' ')},
      {2, std::string("a\0b", 3), std::string("a\0b", 3) + std::string(17, ' ')},
  };
  for (const Case& c : cases) {
    PhoneRecord record;
    // The record is filled with a letter that no case uses, so a write outside the field shows up.
    // For field 8 the other 272 - 14 = 258 bytes must still be 'z'.
    for (auto& byte : record.Bytes()) byte = 'z';
    AssignField(record, c.k, c.text);
    std::string bytes = RecordBytes(record);
    const FieldInfo& field = kFields[c.k - 1];
    EXPECT_EQ(bytes.substr(field.offset, field.width), c.expected) << field.name;
    std::string outside = bytes.substr(0, field.offset) + bytes.substr(field.offset + field.width);
    EXPECT_EQ(outside, std::string(kRecordBytes - field.width, 'z')) << field.name;
  }
}

TEST_F(PhoneBookTest, EmptyPhoneBookGetsTheSampleEntry) {
  struct Case {
    const char* what;
    bool exists;
    std::string bytes;
  };
  // 100 bytes are about 0.37 of a record and round to 0 entries, so that file counts as empty and
  // its bytes must be gone once the sample entry is written.
  const Case cases[] = {
      {"missing", false, ""},
      {"empty", true, ""},
      {"less than half a record", true, std::string(100, '#')},
  };
  const std::string sample = RecordBytes(SampleEntry());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(kPhoneBookName);
    if (c.exists) WriteFile(kPhoneBookName, c.bytes);
    Open();
    EXPECT_TRUE(book_.IsOpen());
    EXPECT_EQ(recordCount_, 1);
    EXPECT_EQ(topRecord_, 1);
    book_.Close();
    std::string file = ReadFile(kPhoneBookName);
    // Fatal on purpose: the copy below writes file.size() bytes into a record of 272, and a longer
    // file would run past its end.
    ASSERT_EQ(file.size(), 272u);
    EXPECT_EQ(file, sample);
    PhoneRecord onDisk;
    std::copy(file.begin(), file.end(), onDisk.Bytes().begin());
    EXPECT_EQ(FieldText(onDisk, 9), "USA" + std::string(27, ' '));
    for (int k = 1; k <= kFieldCount; ++k) {
      std::string text = FieldText(onDisk, k);
      EXPECT_NE(text[0], ' ') << kFields[k - 1].name << " holds a value";
      EXPECT_EQ(text.find('\0'), std::string::npos) << kFields[k - 1].name << " is blank-padded";
    }
  }
}

TEST_F(PhoneBookTest, TopRecordIsTheTopOfTheLastPage) {
  struct Case {
    int entries;
    RecordNumber top;
  };
  // The top is the entry count less 14, but at least 1, so 15 entries still start at 1 and 16 are
  // the first to start at 2.
  const Case cases[] = {{1, 1}, {14, 1}, {15, 1}, {16, 2}, {100, 86}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    WriteFile(kPhoneBookName, Entries(1, c.entries));
    Open();
    EXPECT_EQ(recordCount_, c.entries);
    EXPECT_EQ(topRecord_, c.top);
    book_.Close();
    EXPECT_EQ(ReadFile(kPhoneBookName), Entries(1, c.entries)) << "opening changes nothing";
  }
}

TEST_F(PhoneBookTest, LoadPageFillsSlotsFromTopRecord) {
  struct Case {
    int entries;
    RecordNumber top;
    int pageCount;
  };
  // The page count is the number of entries from the top to the end, at most 16: 100 from 86 gives
  // 15, 40 from 25 gives exactly 16, and 40 from 40 gives 1. Slots are numbered from 1, so slot i
  // holds entry top + i - 1.
  const Case cases[] = {{100, 86, 15}, {40, 1, 16}, {40, 25, 16}, {40, 40, 1}, {3, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.entries << " entries from " << c.top);
    WriteFile(kPhoneBookName, Entries(1, c.entries));
    Open();
    RecordNumber pageCount = -1;
    book_.LoadPage(c.top, pageCount);
    EXPECT_EQ(pageCount, c.pageCount);
    for (int i = 1; i <= pageCount; ++i) {
      EXPECT_EQ(RecordBytes(book_.Slot(i)), RecordBytes(Entry(c.top + i - 1))) << "slot " << i;
    }
    book_.Close();
  }
}

TEST_F(PhoneBookTest, PartialLastRecordReadsWithNulTail) {
  const std::string tail(200, 'x');
  WriteFile(kPhoneBookName, Entries(1, 2) + tail);
  Open();
  ASSERT_EQ(recordCount_, 3);
  const std::string expected = tail + std::string(72, '\0');
  // Starting from a filled record proves that the read itself writes the 72 NULs; leftovers of
  // entry 99 would otherwise show in the tail.
  PhoneRecord record = Entry(99);
  book_.ReadRecord(3, record);
  EXPECT_EQ(RecordBytes(record), expected);
  RecordNumber pageCount = 0;
  book_.LoadPage(2, pageCount);
  ASSERT_EQ(pageCount, 2);
  EXPECT_EQ(RecordBytes(book_.Slot(1)), RecordBytes(Entry(2)));
  EXPECT_EQ(RecordBytes(book_.Slot(2)), expected);
}

TEST_F(PhoneBookTest, WriteRecordReplacesOneRecordInPlace) {
  WriteFile(kPhoneBookName, Entries(1, 3));
  PhoneRecord allBytes;
  // 272 descending values cover each possible byte, so a write or read that treats NULs, line ends
  // or high bytes specially would be caught.
  for (int i = 0; i < kRecordBytes; ++i) allBytes.Bytes()[i] = static_cast<std::uint8_t>(255 - i);
  Open();
  book_.WriteRecord(2, allBytes);
  book_.Close();
  EXPECT_EQ(ReadFile(kPhoneBookName),
            RecordBytes(Entry(1)) + RecordBytes(allBytes) + RecordBytes(Entry(3)));
  Open();
  PhoneRecord back = BlankRecord;
  book_.ReadRecord(2, back);
  EXPECT_EQ(RecordBytes(back), RecordBytes(allBytes));
}

TEST_F(PhoneBookTest, RandomBytesLoadAsTheyAre) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(20240611);
  std::string bytes(20 * kRecordBytes + 57, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  WriteFile(kPhoneBookName, bytes);
  Open();
  // The 57 extra bytes are about 0.2 of a record and round away, leaving 20 entries, top 6 and a
  // page of 15. The bytes still have to be in the file at the end, since opening and loading must
  // not trim it.
  ASSERT_EQ(recordCount_, 20);
  EXPECT_EQ(topRecord_, 6);
  RecordNumber pageCount = 0;
  book_.LoadPage(topRecord_, pageCount);
  ASSERT_EQ(pageCount, 15);
  for (int i = 1; i <= pageCount; ++i) {
    // Entry numbers start at 1 and byte offsets at 0: with top 6, slot 1 is entry 6, which begins
    // at record index 5.
    std::string record = bytes.substr(std::size_t(topRecord_ + i - 2) * kRecordBytes, kRecordBytes);
    EXPECT_EQ(RecordBytes(book_.Slot(i)), record) << "slot " << i;
    for (int k = 1; k <= kFieldCount; ++k) {
      EXPECT_EQ(FieldText(book_.Slot(i), k),
                record.substr(kFields[k - 1].offset, kFields[k - 1].width));
    }
  }
  book_.Close();
  EXPECT_EQ(ReadFile(kPhoneBookName), bytes);
}

TEST_F(PhoneBookTest, TruncateLeavesExactlyTheFirstRecords) {
  struct Case {
    int entries;
    int extraBytes;
    RecordNumber n;
    std::size_t expectedBytes;
  };
  // The cut goes by bytes, not by the entry count: 3 entries and 100 bytes already count as 3, yet
  // the file must shrink from 916 to 816 bytes.
  const Case cases[] = {
      {5, 0, 5, 1360},   // nothing to cut
      {6, 0, 5, 1360},   // one entry too many
      {3, 100, 3, 816},  // a partial record that rounds away still goes
      {3, 200, 3, 816},  // and one that rounds up
      {4, 0, 7, 1088},   // shorter than n: left alone
      {2000, 0, 1500, 1500 * 272},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.entries << " entries + " << c.extraBytes << " to " << c.n);
    const std::string before = Entries(1, c.entries) + std::string(c.extraBytes, '+');
    WriteFile(kPhoneBookName, before);
    PlantStaleScratch();
    Open();
    book_.TruncatePhoneBook(c.n);
    EXPECT_FALSE(book_.IsOpen());
    EXPECT_EQ(ReadFile(kPhoneBookName), before.substr(0, c.expectedBytes));
    EXPECT_EQ(book_.RecordCount(), CountRecords(static_cast<std::int64_t>(c.expectedBytes)));
    // The stale scratch file must be gone only when there was something to cut. If nothing is cut
    // the test leaves its fate open, and the removal below clears it for the next case.
    if (before.size() > c.expectedBytes) {
      EXPECT_FALSE(fs::exists(kScratchName));
    }
    fs::remove(kScratchName);
  }
}

TEST_F(PhoneBookTest, EmptyingThePhoneBookRemovesBothFiles) {
  struct Case {
    const char* what;
    bool viaErase;
  };
  // Erasing the only entry must end like truncating to 0: the file is removed, not left with no
  // bytes. The count is then 0 until the next opening creates the sample entry again.
  for (const Case& c : {Case{"truncate to 0", false}, Case{"erase the only entry", true}}) {
    SCOPED_TRACE(c.what);
    WriteFile(kPhoneBookName, Entries(1, 1));
    PlantStaleScratch();
    Open();
    if (c.viaErase) {
      book_.EraseRecord(1);
    } else {
      book_.TruncatePhoneBook(0);
    }
    EXPECT_FALSE(book_.IsOpen());
    EXPECT_EQ(book_.RecordCount(), 0);
    EXPECT_FALSE(fs::exists(kPhoneBookName));
    EXPECT_FALSE(fs::exists(kScratchName));
    Open();
    EXPECT_EQ(recordCount_, 1);
    book_.Close();
    EXPECT_EQ(ReadFile(kPhoneBookName), RecordBytes(SampleEntry()));
  }
}

TEST_F(PhoneBookTest, InsertBlankOpensAGapAndStaysOpen) {
  struct Case {
    int entries;
    std::string tail;
    RecordNumber p;
  };
  // p may be one past the last entry, which appends. With 3 entries and 200 bytes the count is 4,
  // so inserting gives 5 whole records, 1360 bytes; with 100 bytes the count is 3 and the result
  // is 1088 bytes.
  const Case cases[] = {
      {5, "", 1},
      {5, "", 3},
      {5, "", 6},
      {3, std::string(200, 'x'), 2},  // the partial record moves as a whole one
      {3, std::string(100, 'x'), 4},  // bytes that do not count as a record are dropped
      {2500, "", 1030},               // across the copy's chunk boundaries
      {2500, "", 2501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "at " << c.p << " of " << c.entries);
    const std::string before = Entries(1, c.entries) + c.tail;
    WriteFile(kPhoneBookName, before);
    PlantStaleScratch();
    Open();
    const RecordNumber count = recordCount_;
    std::vector<std::string> expected = SplitRecords(before, count);
    expected.insert(expected.begin() + (c.p - 1), RecordBytes(BlankRecord));

    book_.InsertBlank(c.p);
    ASSERT_TRUE(book_.IsOpen());
    EXPECT_EQ(book_.RecordCount(), count + 1);
    EXPECT_FALSE(fs::exists(kScratchName));
    // Reading through the still open book shows that it moved on to the rebuilt file; a handle
    // left on the old one would return another entry here.
    PhoneRecord record = Entry(99);
    book_.ReadRecord(c.p, record);
    EXPECT_EQ(RecordBytes(record), RecordBytes(BlankRecord)) << "the open file is the new one";
    book_.Close();
    std::string after = ReadFile(kPhoneBookName);
    ASSERT_EQ(after.size(), std::size_t(count + 1) * kRecordBytes);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files on a mismatch, over 600
    // KB each in the largest cases.
    EXPECT_TRUE(after == Join(expected));
  }
}

TEST_F(PhoneBookTest, EraseRecordClosesTheGap) {
  struct Case {
    int entries;
    std::string tail;
    RecordNumber n;
  };
  // In the case with a tail the count is 4, so erasing entry 1 leaves 3 whole records, the last
  // being the 200 bytes and 72 NULs.
  const Case cases[] = {
      {5, "", 1},       {5, "", 3},
      {5, "", 5},       {3, std::string(200, 'x'), 1},  // the partial record moves as a whole one
      {2500, "", 1024},                                 // at the copy's chunk boundaries
      {2500, "", 1025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " of " << c.entries);
    const std::string before = Entries(1, c.entries) + c.tail;
    WriteFile(kPhoneBookName, before);
    PlantStaleScratch();
    Open();
    const RecordNumber count = recordCount_;
    std::vector<std::string> expected = SplitRecords(before, count);
    expected.erase(expected.begin() + (c.n - 1));

    book_.EraseRecord(c.n);
    EXPECT_FALSE(book_.IsOpen());
    EXPECT_EQ(book_.RecordCount(), count - 1);
    EXPECT_FALSE(fs::exists(kScratchName));
    std::string after = ReadFile(kPhoneBookName);
    ASSERT_EQ(after.size(), std::size_t(count - 1) * kRecordBytes);
    EXPECT_TRUE(after == Join(expected));
  }
}

// The identities a fresh start finds; said gets what it tells (that it paired them again).
std::vector<EntryIdentity> IdentitiesAtStart(std::string& said) {
  // New Files and PhoneBook objects carry nothing over in memory, so the identities have to come
  // from what is on disk. The sink is set before SaveIdentities so that its notes are caught, and
  // they are added to said without clearing it.
  Files files;
  PhoneBook book(files);
  book.SetNoteSink([&said](const std::string& note) { said += note; });
  book.SaveIdentities();
  return book.Identities().ids;
}

// Whichever phone book the failure leaves, its identities are there as the change left them
// (the entries that stay keep theirs), and a fresh start need not pair them again.
TEST_F(PhoneBookTest, AChangeThatFailsAnywhereLeavesTheOldOrTheNewPhoneBook) {
  using Ids = std::vector<EntryIdentity>;
  struct Change {
    const char* what;
    void (*run)(PhoneBook&);
    std::string after;
    Ids (*kept)(Ids);  // of the identities before, those of the entries after, in order
    int fresh;         // where the entry of a new identity is, or -1
  };
  const Change changes[] = {
      {"truncate", [](PhoneBook& book) { book.TruncatePhoneBook(3); }, Entries(1, 3),
       [](Ids ids) { return Ids(ids.begin(), ids.begin() + 3); }, -1},
      {"insert", [](PhoneBook& book) { book.InsertBlank(1); },
       RecordBytes(BlankRecord) + Entries(1, 6), [](Ids ids) { return ids; }, 0},
      {"erase", [](PhoneBook& book) { book.EraseRecord(2); }, Entries(1, 1) + Entries(3, 6),
       [](Ids ids) {
         ids.erase(ids.begin() + 1);
         return ids;
       },
       -1},
  };
  const std::string before = Entries(1, 6);
  for (const Change& change : changes) {
    // A clean run first, to count the change's file operations.
    WriteFile(kPhoneBookName, before);
    Files counting;
    PhoneBook clean(counting);
    RecordNumber top = 0;
    clean.OpenPhoneBook(top);
    // Counting stops once before and once after the change, so the faults below strike only the
    // change's own operations and not those of opening the book.
    const std::int64_t opened = counting.Operations();
    change.run(clean);
    const std::int64_t total = counting.Operations();
    clean.Close();
    ASSERT_EQ(ReadFile(kPhoneBookName), change.after) << change.what;
    for (std::int64_t k = opened + 1; k <= total; ++k) {
      for (bool shortWrite : {false, true}) {
        SCOPED_TRACE(::testing::Message() << change.what << ", operation " << k << " fails"
                                          << (shortWrite ? " after a short write" : ""));
        WriteFile(kPhoneBookName, before);
        std::string said;
        // Taken before the fault is set, as the identities to compare with. Its notes go into the
        // same string as those of the later start, so the check for an empty string covers both.
        const Ids start = IdentitiesAtStart(said);
        // A new Files for each round starts its operation count afresh, so operation k is the same
        // step as in the clean run.
        Files files;
        PhoneBook book(files);
        book.OpenPhoneBook(top);
        files.InjectFault({k, shortWrite ? ENOSPC : EIO, false, shortWrite});
        // An exception is accepted but not required, since a change may finish in spite of a
        // failed operation; what counts is the file it leaves. If it does throw, the book must be
        // closed.
        try {
          change.run(book);
        } catch (const PlatformFailure&) {
          EXPECT_FALSE(book.IsOpen());
        }
        book.Close();
        std::string now = ReadFile(kPhoneBookName);
        EXPECT_TRUE(now == before || now == change.after);
        EXPECT_FALSE(fs::exists(kScratchName)) << "the half-made copy is gone";
        Ids ids = IdentitiesAtStart(said);
        EXPECT_EQ(said, "");
        if (now == change.after) {
          // The new entry's identity has no counterpart in start, so it is taken out first. After
          // the insert, 7 identities less the one at index 0 must equal the 6 from before.
          if (change.fresh >= 0) ids.erase(ids.begin() + change.fresh);
          EXPECT_EQ(ids, change.kept(start));
        } else {
          EXPECT_EQ(ids, start);
        }
      }
    }
  }
  // A directory in temp.tmp's place: nothing can be built, the phone book stays as it was.
  WriteFile(kPhoneBookName, before);
  fs::create_directory(kScratchName);
  Open();
  EXPECT_THROW(book_.EraseRecord(2), PlatformFailure);
  EXPECT_EQ(ReadFile(kPhoneBookName), before);
}

// Another program shortens the phone book while a sort holds it: the entries it lost read as
// NULs, and the rewrite that would put them back, stale or blank, does not happen.
TEST_F(PhoneBookTest, AHeldBookThatLosesItsFileWritesNothing) {
  WriteFile(kPhoneBookName, Entries(1, 40));
  const RecordNumber n = book_.OpenAsItIs();
  const HeldBook held(book_, n);
  // Cuts the file from 40 records to 3 behind the held book's back. Index 2 is entry 3, the last
  // one still there; index 39 is entry 40, now beyond the end.
  fs::resize_file(kPhoneBookName, 3 * kRecordBytes);
  EXPECT_EQ(RecordBytes(held.Records()[2]), RecordBytes(Entry(3)));
  EXPECT_EQ(RecordBytes(held.Records()[39]), RecordBytes(BlankRecord));
  std::vector<std::uint32_t> reversed;
  // The test and the decrement are one step, so the unsigned counter yields 39 down to 0 and stops
  // without wrapping round.
  for (std::uint32_t i = 40; i-- > 0;) reversed.push_back(i);
  EXPECT_THROW(held.WriteInOrder(book_, reversed), PlatformFailure);
  EXPECT_EQ(ReadFile(kPhoneBookName), Entries(1, 3));
  EXPECT_FALSE(fs::exists(kScratchName));
}

TEST_F(PhoneBookTest, CountsBeyondSixteenBits) {
  const int entries = 40000;
  WriteFile(kPhoneBookName, Entries(1, entries));
  Open();
  EXPECT_EQ(recordCount_, entries);
  EXPECT_EQ(topRecord_, 39986);
  RecordNumber pageCount = 0;
  book_.LoadPage(topRecord_, pageCount);
  ASSERT_EQ(pageCount, 15);
  for (int i = 1; i <= pageCount; ++i) {
    EXPECT_EQ(RecordBytes(book_.Slot(i)), RecordBytes(Entry(39985 + i))) << "slot " << i;
  }

  // 32768 is the first entry number that a signed 16-bit integer cannot hold, so a narrowed number
  // or offset would take out the wrong record.
  book_.EraseRecord(32768);
  std::string after = ReadFile(kPhoneBookName);
  ASSERT_EQ(after.size(), std::size_t(entries - 1) * kRecordBytes);
  EXPECT_TRUE(after == Entries(1, 32767) + Entries(32769, entries));
}

}  // namespace
}  // namespace bluefern
