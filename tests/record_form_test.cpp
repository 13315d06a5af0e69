// More, Change, Insert and Erase end to end: scripted keys and clicks in, file bytes and a
// few screen pixels out.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::BookBytes;
using testing::NumberedEntry;
using testing::ReadBytes;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::Shot;
using testing::WritePhoneBook;

// Entries first..last made by NumberedEntry.
std::vector<PhoneRecord> Numbered(int first, int last) {
  std::vector<PhoneRecord> records;
  for (int n = first; n <= last; ++n) records.push_back(NumberedEntry(n));
  return records;
}

std::vector<PhoneRecord> Join(std::vector<PhoneRecord> a, const std::vector<PhoneRecord>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// From the opening page of a 40-entry phone book to the top with entry 1 selected.
const char* kToFirstEntry = "key PgUp\nkey PgUp\nkey PgUp\nkey PgUp\n";

TEST(RecordFormTest, MoreShowsAllTenFieldsUntilEsc) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  ASSERT_EQ(RunHeadless("key Up\nkey m\nkey x\nkey Enter\nshot form.ppm\nkey Esc\nshot back.ppm\n"),
            0);
  Shot form("form.ppm");
  EXPECT_EQ(form.TextAtCell(6, 8, 11, kCyan), "First Name:");
  EXPECT_EQ(form.TextAtCell(6, 19, 20, kBlack), "First3              ");
  EXPECT_EQ(form.TextAtCell(16, 49, 14, kBlack), "555-3         ");
  EXPECT_EQ(form.TextAtCell(21, 6, 20, kBlack), "Comment for entry 3 ");
  EXPECT_EQ(form.TextAtCell(20, 8, 7, kCyan), "Comment");
  Shot back("back.ppm");
  EXPECT_EQ(back.TextAtCell(9, 6, 6, kBlack), "First3");  // the selection stays on row 3
  EXPECT_EQ(back.Pixel(530, 180), kLightGrey);            // buttons raised again
}

TEST(RecordFormTest, ChangeThenEscRewritesUnchangedAndMovesDown) {
  ScratchDirectory dir;
  WritePhoneBook(40);
  const auto before = ReadBytes("VEDIROZ.DAT");
  // Row 15 is entry 40; the edit is typed, then undone by Esc.
  ASSERT_EQ(RunHeadless("key Up\nkey c\ntype Xyz\nkey Down\ntype Q\nkey Esc\nshot s.ppm\n"), 0);
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
  Shot shot("s.ppm");
  EXPECT_EQ(shot.TextAtCell(22, 27, 20, kBlack), "  (bottom of file)  ");  // row 16 now selected
  EXPECT_EQ(shot.TextAtCell(21, 6, 7, kLightGrey), "First40");
}

TEST(RecordFormTest, UpOnFirstNameGoesToCommentAndTabSaves) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  ASSERT_EQ(RunHeadless("key Up\nkey c\nkey Up\ntype Hi\nkey Enter\ntype J\nkey Tab\n"), 0);
  std::vector<PhoneRecord> want = Numbered(1, 2);
  AssignField(want[1].Comment, "Himment for entry 2");  // typing overwrites from the first cell
  AssignField(want[1].FirstName, "Jirst2");             // Enter on Comment wraps to FirstName
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), BookBytes(want));
}

// Names take the code page 437 letters (130 is e-acute); Phone, which the modem dials, takes
// ASCII alone.
TEST(RecordFormTest, LettersOfTheCodePageGoInNamesNotInPhone) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  ASSERT_EQ(RunHeadless("key Up\nkey c\nkey #130\nkey Up\nkey Up\nkey Up\nkey #130\ntype 7\n"
                        "key Tab\n"),
            0);
  std::vector<PhoneRecord> want = Numbered(1, 2);
  AssignField(want[1].FirstName, "\x82irst2");
  AssignField(want[1].Phone, "755-2");
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), BookBytes(want));
}

TEST(RecordFormTest, ClicksOnTheFormButtons) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  const std::string script =
      "key Up\nkey c\n"
      "click 560 110\n"  // Dn: to LastName
      "type Q\n"
      "click 300 300\n"  // no button: LastName again, cursor on its first cell
      "type R\n"
      "click 530 110\n"  // Up: back to FirstName
      "type S\n"
      "click 550 136\n";  // Tab=Save
  ASSERT_EQ(RunHeadless(script), 0);
  std::vector<PhoneRecord> want = Numbered(1, 2);
  AssignField(want[1].LastName, "Rast2");
  AssignField(want[1].FirstName, "Sirst2");
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), BookBytes(want));
}

TEST(RecordFormTest, InsertOnTheFirstRowMakesRecordOne) {
  ScratchDirectory dir;
  WritePhoneBook(40);
  std::string script = std::string(kToFirstEntry) + "key i\ntype New\nkey Tab\nshot s.ppm\n";
  ASSERT_EQ(RunHeadless(script), 0);
  PhoneRecord inserted = BlankRecord;
  inserted.FirstName[0] = 'N', inserted.FirstName[1] = 'e', inserted.FirstName[2] = 'w';
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), BookBytes(Join({inserted}, Numbered(1, 40))));
  Shot shot("s.ppm");
  EXPECT_EQ(shot.TextAtCell(7, 6, 3, kLightGrey), "New");  // the new entry on row 1
  EXPECT_EQ(shot.TextAtCell(8, 6, 6, kBlack), "First1");   // the selection moved down
}

TEST(RecordFormTest, InsertOnTheBottomOfFileRowAppends) {
  ScratchDirectory dir;
  WritePhoneBook(40);
  ASSERT_EQ(RunHeadless("key i\ntype Tail\nkey Tab\nshot s.ppm\n"), 0);
  PhoneRecord appended = BlankRecord;
  for (int i = 0; i < 4; ++i) appended.FirstName[i] = "Tail"[i];
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), BookBytes(Join(Numbered(1, 40), {appended})));
  Shot shot("s.ppm");  // the list scrolled: the bottom-of-file row on row 16, selected
  EXPECT_EQ(shot.TextAtCell(21, 6, 4, kLightGrey), "Tail");
  EXPECT_EQ(shot.TextAtCell(22, 27, 20, kBlack), "  (bottom of file)  ");
}

TEST(RecordFormTest, InsertThenEscLeavesAnEmptyEntry) {
  ScratchDirectory dir;
  WritePhoneBook(5);
  ASSERT_EQ(RunHeadless("key Up\nkey Up\nkey i\ntype abc\nkey Esc\n"), 0);
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"),
            BookBytes(Join(Join(Numbered(1, 3), {BlankRecord}), Numbered(4, 5))));
}

TEST(RecordFormTest, QuitDuringInsertLeavesTheEmptyEntryAndNothingHalfWritten) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  ASSERT_EQ(RunHeadless("key Up\nkey i\ntype abc\nquit\n"), 0);
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"),
            BookBytes(Join(Join(Numbered(1, 2), {BlankRecord}), Numbered(3, 3))));
  EXPECT_FALSE(std::filesystem::exists("temp.tmp"));
}

TEST(RecordFormTest, EraseAsksAndOnlyYOrTheYesButtonConfirm) {
  ScratchDirectory dir;
  WritePhoneBook(40);
  std::string script = std::string(kToFirstEntry);
  script += "key Down\nkey Down\n";  // row 3, entry 3
  script += "key e\nkey N\nkey Enter\nclick 300 290\nshot asking.ppm\nkey y\nshot erased.ppm\n";
  ASSERT_EQ(RunHeadless(script), 0);
  Shot asking("asking.ppm");
  EXPECT_EQ(asking.TextAt(140, 280, 26, kWhite), "Continue with this Erase ?");
  EXPECT_EQ(asking.Pixel(420, 271), kLightGreen);  // Yes raised
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), BookBytes(Join(Numbered(1, 2), Numbered(4, 40))));
  Shot erased("erased.ppm");  // last page of 39 entries (25 to 39); row 3 is entry 27
  EXPECT_EQ(erased.TextAtCell(7, 6, 7, kLightGrey), "First26");
  EXPECT_EQ(erased.TextAtCell(9, 6, 7, kBlack), "First28");
  EXPECT_EQ(erased.TextAtCell(22, 27, 20, kLightGrey), "  (bottom of file)  ");
}

TEST(RecordFormTest, EraseByClickAndEscByClick) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  ASSERT_EQ(RunHeadless("key Up\nkey e\nclick 490 285\nkey Up\nkey e\nclick 440 285\n"), 0);
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), BookBytes(Join(Numbered(1, 1), Numbered(3, 3))));
}

TEST(RecordFormTest, ErasingTheOnlyEntryGivesTheSampleEntry) {
  ScratchDirectory dir;
  WritePhoneBook(1);
  ASSERT_EQ(RunHeadless("key Up\nkey E\nkey Y\nshot s.ppm\n"), 0);
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), BookBytes({SampleEntry()}));
  Shot shot("s.ppm");
  EXPECT_EQ(shot.Pixel(100, 97), kLightGrey);  // row 1, the sample entry, selected
  EXPECT_EQ(shot.TextAtCell(8, 27, 20, kLightGrey), "  (bottom of file)  ");
}

TEST(RecordFormTest, BottomOfFileRowIgnoresChangeEraseAndMore) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  ASSERT_EQ(RunHeadless("shot before.ppm\nkey c\nkey e\nkey m\nkey d\nshot after.ppm\n"), 0);
  Shot before("before.ppm"), after("after.ppm");
  for (int y = 0; y < kScreenHeight; y += 3) {
    for (int x = 0; x < kScreenWidth; x += 3) ASSERT_EQ(before.Pixel(x, y), after.Pixel(x, y));
  }
}

}  // namespace
}  // namespace bluefern
