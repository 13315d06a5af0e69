// The query on the screen end to end: the destination dialog, the search form and the match
// browser driven by scripted keys and clicks; screenshots and file bytes checked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "pty_support.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::BookBytes;
using testing::NumberedEntry;
using testing::PseudoTerminal;
using testing::ReadBytes;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::Shot;
using testing::WritePhoneBook;

ino_t FileNumber(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

// The three-entry phone book's list after a query: the bottom-of-file row selected.
void ExpectMainScreen(const Shot& shot) {
  EXPECT_EQ(shot.TextAtCell(10, 27, 20, kBlack), "  (bottom of file)  ");
  EXPECT_NE(shot.Pixel(105, 240), kBrown);  // no dialog frame left
}

TEST(MatchBrowserTest, NextToEndOfFileEndsTheQuery) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  const auto before = ReadBytes("VEDIROZ.DAT");
  ASSERT_EQ(RunHeadless("key q\nkey s\nkey Tab\nshot first.ppm\nkey n\nkey N\nshot last.ppm\n"
                        "key n\nshot after.ppm\n"),
            0);
  Shot first("first.ppm");
  EXPECT_EQ(first.TextAtCell(6, 19, 20, kBlack), "First1              ");
  EXPECT_EQ(first.TextAtCell(6, 43, 15, kRed), "Record Number #");
  EXPECT_EQ(first.TextAtCell(6, 58, 2, kLightRed), " 1");
  EXPECT_EQ(first.TextAtCell(6, 60, 2, kYellow), "  ");  // the end of "Enter Search Text  "
  EXPECT_NE(first.TextAtCell(8, 46, 11, kYellow), "End Of File");
  // Hot-key marks: eight pixels under N and D, seven under the narrower P and E.
  struct Mark {
    int x, y, width;
    Colour face;
  };
  for (const Mark m : {Mark{536, 117, 8, kCyan}, Mark{536, 143, 8, kCyan}, Mark{531, 168, 7, kCyan},
                       Mark{531, 194, 7, kGreen}}) {
    EXPECT_EQ(first.Pixel(m.x + m.width - 1, m.y), kBlack) << m.x << "," << m.y;
    EXPECT_EQ(first.Pixel(m.x + m.width, m.y + 1), m.face) << m.x << "," << m.y;
  }
  Shot last("last.ppm");
  EXPECT_EQ(last.TextAtCell(6, 19, 6, kBlack), "First3");
  EXPECT_EQ(last.TextAtCell(6, 58, 2, kLightRed), " 3");
  EXPECT_EQ(last.TextAtCell(8, 46, 11, kYellow), "End Of File");
  ExpectMainScreen(Shot("after.ppm"));
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
}

// A name typed with a small e acute (130) in the search form finds the entry written with a
// capital one (144), and not the one without the accent.
TEST(MatchBrowserTest, AccentedLettersAreFoundInEitherCase) {
  ScratchDirectory dir;
  std::vector<PhoneRecord> book = {NumberedEntry(1), NumberedEntry(2), NumberedEntry(3)};
  AssignField(book[1].FirstName, "\x90mile");
  AssignField(book[2].FirstName, "Emile");
  testing::WritePhoneBook(book);
  ASSERT_EQ(RunHeadless("key q\nkey s\nkey #130\ntype MILE\nkey Tab\nshot found.ppm\nkey n\n"
                        "shot after.ppm\n"),
            0);
  Shot found("found.ppm");
  EXPECT_EQ(found.TextAtCell(6, 19, 5, kBlack), "\x90mile");
  EXPECT_EQ(found.TextAtCell(6, 58, 2, kLightRed), " 2");
  ExpectMainScreen(Shot("after.ppm"));  // Next found nothing more: "Emile" is no match
}

TEST(MatchBrowserTest, EditChangePhoneSaveRewritesExactlyThatEntry) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  // Search for entry 2, edit it: seven Downs lead from FirstName to Phone.
  std::string script = "key q\nkey s\ntype First2\nkey Tab\nkey e\nshot edit.ppm\n";
  for (int i = 0; i < 7; ++i) script += "key Down\n";
  script += "type 777\nkey Tab\nshot after.ppm\n";
  ASSERT_EQ(RunHeadless(script), 0);
  std::vector<PhoneRecord> want = {NumberedEntry(1), NumberedEntry(2), NumberedEntry(3)};
  AssignField(want[1].Phone, "777-2");  // typing overwrites from the field's first cell
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), BookBytes(want));
  EXPECT_FALSE(std::filesystem::exists("temp.tmp"));
  Shot edit("edit.ppm");
  EXPECT_EQ(edit.TextAtCell(6, 43, 19, kYellow), "Edit Text Mode     ");
  EXPECT_EQ(edit.Pixel(560, 190), kBlack);  // the Edit button cleared away
  ExpectMainScreen(Shot("after.ppm"));
}

// Typed into the search form: digits alone in Phone find the number past its separators, and
// a small e acute finds the capital one.
TEST(MatchBrowserTest, DigitsAndAccentedLettersFindTheirEntries) {
  std::vector<PhoneRecord> book = {NumberedEntry(1), NumberedEntry(2), NumberedEntry(3)};
  AssignField(book[0].Phone, "555 0101");
  AssignField(book[1].FirstName, "\x90mile");
  AssignField(book[1].Phone, "(555) 010-0100");
  AssignField(book[2].Phone, "555.0100 x9");
  std::string byDigits = "key q\nkey s\n";
  for (int i = 0; i < 7; ++i) byDigits += "key Down\n";
  byDigits += "type 555 0100\nkey Tab\nshot first.ppm\nkey n\nshot second.ppm\nkey n\n";
  const std::string byName = "key q\nkey s\nkey #130\ntype mile\nkey Tab\nshot first.ppm\nkey n\n";
  struct Case {
    std::string script;
    std::vector<std::string> found;  // the record numbers shown, in order
  };
  for (const Case& c : {Case{byDigits, {" 2", " 3"}}, Case{byName, {" 2"}}}) {
    SCOPED_TRACE(c.script);
    ScratchDirectory dir;
    WritePhoneBook(book);
    ASSERT_EQ(RunHeadless(c.script), 0);
    const char* shots[] = {"first.ppm", "second.ppm"};
    for (std::size_t i = 0; i < c.found.size(); ++i) {
      EXPECT_EQ(Shot(shots[i]).TextAtCell(6, 58, 2, kLightRed), c.found[i]);
    }
  }
}

TEST(MatchBrowserTest, EditThenEscWritesNothing) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  const auto before = ReadBytes("VEDIROZ.DAT");
  const ino_t file = FileNumber("VEDIROZ.DAT");
  ASSERT_EQ(RunHeadless("key q\nkey s\nkey Tab\nkey n\nkey e\ntype Changed\nkey Down\nkey Esc\n"
                        "shot after.ppm\n"),
            0);
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
  EXPECT_EQ(FileNumber("VEDIROZ.DAT"), file);  // not even rewritten unchanged
  ExpectMainScreen(Shot("after.ppm"));
}

TEST(MatchBrowserTest, EscInTheDestinationDialogEndsTheQuery) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  // Enter does nothing in the dialog; Esc ends the query; the next key is a main-screen one.
  ASSERT_EQ(RunHeadless("key q\nkey Enter\nshot dialog.ppm\nkey Esc\nshot after.ppm\nkey Up\n"
                        "shot up.ppm\n"),
            0);
  Shot dialog("dialog.ppm");
  EXPECT_EQ(dialog.Pixel(105, 240), kBrown);
  EXPECT_EQ(dialog.TextAt(210, 233, 20, kWhite), "Send This Query To ?");
  ExpectMainScreen(Shot("after.ppm"));
  EXPECT_EQ(Shot("up.ppm").TextAtCell(9, 6, 6, kBlack), "First3");
  EXPECT_FALSE(std::filesystem::exists("LPT1.TXT"));
}

TEST(MatchBrowserTest, ClicksOnSeamsAndBordersDoNothing) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  // Seams between the destination buttons, then a button's outer border, then the Screen
  // button's face, which opens the search form.
  ASSERT_EQ(RunHeadless("key q\nclick 210 280\nclick 211 280\nclick 300 280\nclick 391 280\n"
                        "click 392 280\nclick 150 265\nclick 150 300\nshot dialog.ppm\n"
                        "click 150 280\nshot form.ppm\nkey Esc\n"),
            0);
  Shot dialog("dialog.ppm");
  EXPECT_EQ(dialog.Pixel(105, 240), kBrown);
  for (int x : {121, 212, 302}) EXPECT_EQ(dialog.Pixel(x, 266), kWhite) << x;  // all raised
  EXPECT_EQ(dialog.Pixel(393, 266), kLightRed);
  Shot form("form.ppm");
  EXPECT_EQ(form.TextAtCell(6, 43, 19, kYellow), "Enter Search Text  ");
}

TEST(MatchBrowserTest, BrowserZonesReachOnePixelFurtherForDialNextAndEdit) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  // x = 584 lies outside the Esc and Print zones but inside Next's.
  ASSERT_EQ(RunHeadless("key q\nkey s\nkey Tab\nclick 584 90\nclick 584 165\nclick 520 110\n"
                        "shot still.ppm\nclick 584 110\nshot next.ppm\nkey Esc\n"),
            0);
  EXPECT_EQ(Shot("still.ppm").TextAtCell(6, 58, 2, kLightRed), " 1");
  EXPECT_EQ(Shot("next.ppm").TextAtCell(6, 58, 2, kLightRed), " 2");
  EXPECT_FALSE(std::filesystem::exists("LPT1.TXT"));
}

TEST(MatchBrowserTest, PrintFromTheBrowserIsOutsideThePageCount) {
  ScratchDirectory dir;
  WritePhoneBook(7);
  std::string script = "key q\nkey s\nkey Tab\n";
  for (int i = 0; i < 7; ++i) script += "key p\n";
  script += "shot after.ppm\n";
  ASSERT_EQ(RunHeadless(script), 0);
  std::vector<std::uint8_t> printed = ReadBytes("LPT1.TXT");
  std::string text(printed.begin(), printed.end());
  int lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 7 * 12);  // no page break between the fifth and the sixth
  EXPECT_EQ(text.find("\r\n\r\n\r\n\r\n"), std::string::npos);  // rule, two empty lines, no more
  EXPECT_NE(text.find("First7\r\n"), std::string::npos);
}

TEST(MatchBrowserTest, DialFromTheBrowserSendsTheNumberAndEndsTheQuery) {
  ScratchDirectory dir;
  PseudoTerminal pty;
  WritePhoneBook(3);
  const auto before = ReadBytes("VEDIROZ.DAT");
  ASSERT_EQ(RunHeadless("key q\nkey s\nkey Tab\nkey n\nkey d\nkey x\nshot after.ppm\n",
                        "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}),
            0);
  std::string sent = pty.Received();
  EXPECT_NE(sent.find("ATDT555-2;H2M0\r"), std::string::npos) << sent;
  EXPECT_NE(sent.find("ATZ\r"), std::string::npos) << sent;
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
  ExpectMainScreen(Shot("after.ppm"));
}

}  // namespace
}  // namespace bluefern
