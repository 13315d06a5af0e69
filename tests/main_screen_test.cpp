// The whole program through the headless driver: the main screen as drawn, the clock, the
// browser's keys and clicks, the file after Esc, and the failure trap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "test_support.h"

namespace bluefern {
namespace {

using testing::ReadBytes;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::Shot;
using testing::WritePhoneBook;

// Pixel y of the top of list row r (1 to 16).
int RowTop(int r) { return 16 * (r + 5); }

TEST(MainScreenTest, DrawsTheWholeScreenWithDateAndClock) {
  ScratchDirectory dir;
  ASSERT_EQ(RunHeadless("shot start.ppm\nwait 1000\nshot later.ppm\n"), 0);
  Shot shot("start.ppm");
  EXPECT_EQ(shot.Pixel(0, 0), kBlue);        // blue background
  EXPECT_EQ(shot.Pixel(639, 475), kBlue);    // filled to the right edge
  EXPECT_EQ(shot.Pixel(320, 477), kBlack);   // rows 476 to 479 stay black
  EXPECT_EQ(shot.Pixel(9, 10), kLightCyan);  // outer frame bevel
  EXPECT_EQ(shot.Pixel(630, 100), kBlack);   // its black shadow
  EXPECT_EQ(shot.TextAt(235, 24, 6, kWhite), "Date: ");
  EXPECT_EQ(shot.TextAt(280, 24, 24, kLightGrey), "Tuesday, March 5th, 2024");
  EXPECT_EQ(shot.TextAt(66, 24, 6, kWhite), "Time: ");
  EXPECT_EQ(shot.TextAt(109, 25, 11, kLightGrey), "09:41:07 PM");
  EXPECT_EQ(shot.TextAt(90, 402, 8, kWhite), "bluefern");
  EXPECT_EQ(shot.TextAt(160, 402, 4, kYellow), "PLUS");
  EXPECT_EQ(shot.TextAt(340, 402, 17, kCyan), "Phone Book/Dialer");
  // Buttons: Esc raised in red, a letter command with its hot-key mark.
  EXPECT_EQ(shot.Pixel(520, 75), kLightRed);
  EXPECT_EQ(shot.Pixel(584, 100), kDarkGrey);
  EXPECT_EQ(shot.Pixel(530, 90), kRed);
  for (int x = 528; x <= 535; ++x) EXPECT_EQ(shot.Pixel(x, 188), kBlack) << x;
  EXPECT_EQ(shot.Pixel(536, 188), kLightGrey);
  // The sample entry on row 1, the bottom-of-file row selected on row 2, empty rows below.
  EXPECT_EQ(shot.TextAtCell(7, 48, 3, kLightGrey), "(55");
  EXPECT_EQ(shot.TextAtCell(8, 27, 20, kBlack), "  (bottom of file)  ");
  EXPECT_EQ(shot.Pixel(208, RowTop(2)), kLightGrey);   // selection bar behind the middle text
  EXPECT_EQ(shot.TextAtCell(8, 6, 1, kBlue), "\xB0");  // shaded cells stay blue on black
  EXPECT_EQ(shot.TextAtCell(9, 27, 1, kBlue), "\xB1");
  EXPECT_EQ(Shot("later.ppm").TextAt(109, 25, 11, kLightGrey), "09:41:08 PM");
}

TEST(MainScreenTest, BrowsesFortyEntriesByKeyAndClick) {
  ScratchDirectory dir;
  WritePhoneBook(40);
  const std::vector<std::uint8_t> before = ReadBytes("VEDIROZ.DAT");
  const std::string script =
      "shot opened.ppm\n"
      "key Up\n"
      "click 530 110\n"  // Up button: row 14
      "click 552 110\n"  // the seam between Up and Dn: nothing
      "click 553 110\n"
      "click 530 110 2\n"  // right button: nothing
      "shot moved.ppm\n"
      "key PgUp\n"       // pages back to entry 11 at the top
      "click 540 160\n"  // PgDn: the last page again, entry 39 selected
      "click 540 160\n"  // no further page: the bottom-of-file row selected
      "shot paged.ppm\n"
      "click 540 85\n";  // Esc
  ASSERT_EQ(RunHeadless(script), 0);
  Shot opened("opened.ppm");
  EXPECT_EQ(opened.TextAtCell(7, 6, 7, kLightGrey), "First26");
  EXPECT_EQ(opened.TextAtCell(21, 6, 7, kLightGrey), "First40");
  EXPECT_EQ(opened.TextAtCell(22, 27, 20, kBlack), "  (bottom of file)  ");

  Shot moved("moved.ppm");
  EXPECT_EQ(moved.TextAtCell(20, 6, 7, kBlack), "First39");  // row 14 selected: black on grey
  EXPECT_EQ(moved.Pixel(100, RowTop(14) + 1), kLightGrey);
  EXPECT_EQ(moved.TextAtCell(21, 6, 7, kLightGrey), "First40");  // row 15 back to grey on black
  EXPECT_EQ(moved.Pixel(100, RowTop(15) + 1), kBlack);
  EXPECT_EQ(moved.Pixel(525, 115), kCyan);  // Up raised again after its command

  Shot paged("paged.ppm");
  EXPECT_EQ(paged.TextAtCell(7, 6, 7, kLightGrey), "First26");
  EXPECT_EQ(paged.TextAtCell(20, 6, 7, kLightGrey), "First39");
  EXPECT_EQ(paged.TextAtCell(22, 27, 20, kBlack), "  (bottom of file)  ");
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);  // browsing writes nothing
}

TEST(MainScreenTest, WithoutAPointerClicksAreIgnoredAndKeysStillWork) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  ASSERT_EQ(RunHeadless("click 540 85\nclick 530 110\nkey Up\nshot s.ppm\n", "2024-03-05 21:41:07",
                        {"--no-mouse"}),
            0);
  Shot shot("s.ppm");
  EXPECT_EQ(shot.TextAtCell(9, 6, 6, kBlack), "First3");  // one row up: the key, not the click
}

TEST(MainScreenTest, HeldButtonActsOnceAfterItsRelease) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  ASSERT_EQ(RunHeadless("press 530 110\nwait 500\nshot held.ppm\nrelease\nshot up.ppm\n"), 0);
  EXPECT_EQ(Shot("held.ppm").TextAtCell(10, 27, 20, kBlack), "  (bottom of file)  ");
  Shot up("up.ppm");
  EXPECT_EQ(up.TextAtCell(9, 6, 6, kBlack), "First3");
  EXPECT_EQ(up.TextAtCell(8, 6, 6, kLightGrey), "First2");
}

TEST(MainScreenTest, EscShortensThePhoneBookToItsEntries) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  std::vector<std::uint8_t> bytes = ReadBytes("VEDIROZ.DAT");
  const std::vector<std::uint8_t> three = bytes;
  bytes.resize(bytes.size() + 100, 'x');  // a partial record too short to count
  testing::WriteText("VEDIROZ.DAT", std::string(bytes.begin(), bytes.end()));
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(RunHeadless("key Esc\nkey Up\n"), 0);  // lines after Esc are never taken
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "bluefern: VEDIROZ.DAT ended in 100 bytes that make no whole entry (its 916 bytes "
            "are not a multiple of 272): they are kept in VEDIROZ.DAT.tail and left out of the "
            "phone book\n");
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), three);
  EXPECT_FALSE(std::filesystem::exists("temp.tmp"));
  // Dropped bytes are kept, never lost: a second such file goes beside the first.
  EXPECT_EQ(testing::ReadText("VEDIROZ.DAT.tail"), std::string(100, 'x'));
  bytes = three;
  bytes.resize(three.size() + 7, 'y');
  testing::WriteText("VEDIROZ.DAT", std::string(bytes.begin(), bytes.end()));
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(RunHeadless("key i\ntype Zed\nkey Tab\nkey Esc\n"), 0);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("ended in 7 bytes"), std::string::npos) << errors;
  EXPECT_EQ(testing::ReadText("VEDIROZ.DAT.tail"), std::string(100, 'x'));
  EXPECT_EQ(testing::ReadText("VEDIROZ.DAT.tail.2"), std::string(7, 'y'));
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT").size(), 4u * kRecordBytes);
}

TEST(MainScreenTest, BadInputFilesLoadAndShow) {
  ScratchDirectory dir;
  std::string noise(272 * 20 + 150, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) % 256);
  testing::WriteText("VEDIROZ.DAT", noise);
  ASSERT_EQ(RunHeadless("key PgUp\nkey Up\nkey PgDn\nkey Up\nshot s.ppm\n"), 0);
  // The 150 trailing bytes count as entry 21, shown with its missing bytes as NUL; only
  // shortening ever changes the file, and 21 entries need no shortening.
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), std::vector<std::uint8_t>(noise.begin(), noise.end()));
  Shot shot("s.ppm");
  // PgDn from the first page lands on entry 16 at the top: entries 16 to 21, then the
  // bottom-of-file row on row 7.
  EXPECT_EQ(shot.TextAtCell(13, 27, 20, kLightGrey), "  (bottom of file)  ");
}

TEST(MainScreenTest, RecurringFailureStopsAfterThreeRestarts) {
  ScratchDirectory dir;
  std::filesystem::create_directory("VEDIROZ.DAT");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunHeadless("key Esc\n"), 1);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("VEDIROZ.DAT"), std::string::npos) << errors;
  EXPECT_NE(errors.find("stopping"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 4) << errors;  // one line a failure
}

TEST(MainScreenTest, FailureInsideACommandRestartsAsOftenAsAsked) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  const std::vector<std::uint8_t> before = ReadBytes("VEDIROZ.DAT");
  RunProbe probe;  // Insert cannot build its new file
  probe.fault = {.at = 1, .error = EIO, .persistent = true, .path = "temp.tmp"};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunHeadless("key i\nkey i\nkey i\nkey i\nkey Up\nshot s.ppm\nkey Esc\n",
                        "2024-03-05 21:41:07", {}, &probe),
            0);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 4) << errors;
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
  Shot shot("s.ppm");  // redrawn from scratch, the list working again
  EXPECT_EQ(shot.TextAtCell(8, 6, 6, kBlack), "First2");
}

TEST(MainScreenTest, BadOptionsAndScriptLinesExitWithTwo) {
  ScratchDirectory dir;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunHeadless("key Esc\nfrobnicate 3\n"), 2);
  EXPECT_EQ(RunHeadless("click 700 10\n"), 2);
  EXPECT_EQ(RunHeadless("key Escape\n"), 2);
  EXPECT_EQ(RunHeadless("", "2024-02-30 10:00:00"), 2);
  EXPECT_EQ(RunHeadless("", "2024-03-05 10:00:00", {"--bogus"}), 2);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("test-script.txt:2"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists("VEDIROZ.DAT"));  // nothing ran
}

TEST(MainScreenTest, OnlyALeftPressHoldsTheLoopUp) {
  ScratchDirectory dir;
  // A held right button, or two buttons, are ignored: the clock goes on meanwhile.
  for (const char* buttons : {"2", "4", "3"}) {
    SCOPED_TRACE(buttons);
    ASSERT_EQ(RunHeadless(std::string("press 300 200 ") + buttons + "\nwait 3000\nshot s.ppm\n"),
              0);
    EXPECT_EQ(Shot("s.ppm").TextAt(109, 25, 11, kLightGrey), "09:41:10 PM");
  }
}

TEST(MainScreenTest, MoreTakesEscOnlyFromAPressThatStartsOnIt) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  // A press outside the Esc button dragged onto it is waited out and does nothing.
  ASSERT_EQ(RunHeadless("key Up\nkey m\npress 300 300\nmove 550 88\nrelease\nshot still.ppm\n"
                        "click 550 88\nshot back.ppm\n"),
            0);
  EXPECT_EQ(Shot("still.ppm").TextAtCell(6, 8, 11, kCyan), "First Name:");
  EXPECT_EQ(Shot("back.ppm").TextAtCell(9, 6, 6, kBlack), "First3");  // the list again
}

TEST(MainScreenTest, ARestartShowsTheClockAtOnce) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  RunProbe probe;  // Insert fails and the program restarts
  probe.fault = {.at = 1, .error = EIO, .persistent = true, .path = "temp.tmp"};
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(RunHeadless("key i\nshot s.ppm\n", "2024-03-05 21:41:07", {}, &probe),
            0);  // within the same second
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Shot("s.ppm").TextAt(109, 25, 11, kLightGrey), "09:41:07 PM");
}

TEST(MainScreenTest, TheDateLineFollowsMidnight) {
  ScratchDirectory dir;
  ASSERT_EQ(RunHeadless("wait 2000\nshot s.ppm\n", "2024-03-05 23:59:59"), 0);
  Shot shot("s.ppm");
  EXPECT_EQ(shot.TextAt(109, 25, 11, kLightGrey), "00:00:01 AM");
  EXPECT_EQ(shot.TextAt(280, 24, 27, kLightGrey), "Wednesday, March 6th, 2024 ");
  // A shorter date line leaves nothing of the longer one behind.
  ASSERT_EQ(RunHeadless("wait 2000\nshot s.ppm\n", "2024-09-30 23:59:59"), 0);
  EXPECT_EQ(Shot("s.ppm").TextAt(280, 24, 31, kLightGrey), "Tuesday, October 1st, 2024     ");
}

TEST(MainScreenTest, AShorteningThatFailsEveryTimeEndsTheProgram) {
  ScratchDirectory dir;
  // A partial record past the entries needs shortening; a temp.tmp that cannot be made
  // stops it. The bytes the shortening would drop are kept aside once, and said once.
  testing::WriteText("VEDIROZ.DAT", std::string(2 * kRecordBytes + 20, 'e'));
  RunProbe probe;
  probe.fault = {.at = 1, .error = EIO, .persistent = true, .path = "temp.tmp"};
  const auto before = ReadBytes("VEDIROZ.DAT");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunHeadless("key Esc\nkey Esc\nkey Esc\nkey Esc\nkey Esc\n", "2024-03-05 21:41:07",
                        {}, &probe),
            1);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("stopping"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 5) << errors;
  EXPECT_TRUE(errors.starts_with("bluefern: VEDIROZ.DAT ended in 20 bytes")) << errors;
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
  EXPECT_EQ(testing::ReadText("VEDIROZ.DAT.tail"), std::string(20, 'e'));
  EXPECT_FALSE(std::filesystem::exists("VEDIROZ.DAT.tail.2"));
}

}  // namespace
}  // namespace bluefern
