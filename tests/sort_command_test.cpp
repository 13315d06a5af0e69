// The Sort command: the field menu, the progress panel, the stop by Esc, and the phone book
// left exactly as the record-by-record exchange sort leaves it; called directly (file bytes
// right after the sort) and end to end from the main screen.
#include "main/sort_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "exchange_sort_reference.h"
#include "headless_workspace.h"
#include "main/main_screen.h"
#include "main/record_list.h"
#include "platform/clock.h"
#include "platform/display/device.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/display/screenshot.h"
#include "platform/script/script.h"
#include "test_support.h"
#include "toolkit/field_editor.h"

namespace bluefern {
namespace {

using testing::Bytes;
using testing::FileOf;
using testing::NumberedEntry;
using testing::ReadBytes;
using testing::ReferenceSort;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::Shot;
using testing::WriteText;

void WriteBytes(const Bytes& bytes) {
  WriteText("VEDIROZ.DAT", std::string(bytes.begin(), bytes.end()));
}

// Entries with mixed-case names that tie often, numbered in their other fields.
std::vector<PhoneRecord> Mixed(int n) {
  std::mt19937 gen(7);
  const std::string names[] = {"smith", "Smith", "SMITH", "adams", "Baker", " zed", "0ne"};
  std::vector<PhoneRecord> records;
  for (int i = 1; i <= n; ++i) {
    PhoneRecord r = NumberedEntry(i);
    AssignField(r.LastName, names[std::uniform_int_distribution<int>(0, 6)(gen)]);
    records.push_back(r);
  }
  return records;
}

std::vector<PhoneRecord> Reversed(int n) {
  std::vector<PhoneRecord> records;
  for (int i = n; i >= 1; --i) {
    PhoneRecord r = NumberedEntry(i);
    AssignField(r.LastName, std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i));
    records.push_back(r);
  }
  return records;
}

// The keys that pick field k in the menu, then Enter.
std::string PickField(int k) {
  std::string s;
  for (int i = 1; i < k; ++i) s += "key Down\n";
  return s + "key Enter\n";
}

class SortCommandTest : public ::testing::Test {
 protected:
  // Runs the command with the browser's phone book open, as the command loop calls it.
  // A fault's `at` counts the file operations of the sort itself from 1.
  void Sort(const std::string& script, FileFault fault = {}) {
    RecordNumber top = 0;
    book_->OpenPhoneBook(top);
    platform_->AttachScript(std::make_unique<Script>(ParseScript(script, "test")));
    Files& files = platform_->FileSystem();
    const std::int64_t before = files.Operations();
    if (fault.at > 0) fault.at += before;
    files.InjectFault(fault);
    try {
      SortByField(*ws_);
    } catch (const QuitRequested&) {
      ADD_FAILURE() << "the sort still waiting when the script ended:\n" << script;
    }
    files.InjectFault({});
    operations_ = files.Operations() - before;
  }
  std::int64_t operations_ = 0;
  // The pass number on the progress panel, as it was left.
  std::string PassShown() {
    WriteScreenshot(platform_->Screen(), "panel.ppm");
    return Shot("panel.ppm").TextAt(400, 290, 6, kYellow);
  }

  ScratchDirectory dir_;
  testing::HeadlessWorkspace parts_;
  Platform* platform_ = &parts_.platform();
  PhoneBook* book_ = &parts_.book();
  Workspace* ws_ = &parts_.ws();
};

TEST_F(SortCommandTest, LeavesTheFileAndPassNumberOfTheExchangeSort) {
  struct Book {
    std::string name;
    Bytes file;
  };
  Bytes counted = FileOf(Mixed(9)), uncounted = FileOf(Mixed(9)), one = FileOf(Mixed(1));
  counted.resize(8 * kRecordBytes + 200);    // nine entries, the last one short
  uncounted.resize(8 * kRecordBytes + 100);  // eight entries and 100 bytes past them
  one.resize(200);
  const Book books[] = {
      {"mixed 40", FileOf(Mixed(40))},    {"reversed 30", FileOf(Reversed(30))},
      {"two", FileOf(Mixed(2))},          {"partial last entry", counted},
      {"bytes past the last", uncounted}, {"one short entry", one},
  };
  for (const Book& book : books) {
    for (int k : {1, 2, 8, 10}) {
      for (bool stop : {false, true}) {
        WriteBytes(book.file);
        // Esc handed to the sort's first poll stops it after pass 1.
        Sort((stop ? "job key Esc\n" : "") + PickField(k));
        testing::SortResult want = ReferenceSort(book.file, k, stop ? 1 : 0);
        std::string where = book.name + ", field " + std::to_string(k) + (stop ? ", stopped" : "");
        EXPECT_TRUE(ReadBytes("VEDIROZ.DAT") == want.file) << where;
        std::string shown = " " + std::to_string(want.shown);
        EXPECT_EQ(PassShown().substr(0, shown.size()), shown) << where;
        EXPECT_EQ(book_->RecordCount(), CountRecords(static_cast<std::int64_t>(book.file.size())))
            << where;
        EXPECT_FALSE(book_->IsOpen()) << where;
        EXPECT_FALSE(std::filesystem::exists("temp.tmp")) << where;
      }
    }
  }
}

TEST_F(SortCommandTest, AClickOnThePanelsEscStopsAfterTheRunningPass) {
  const Bytes file = FileOf(Reversed(25));
  struct Case {
    std::string click;
    bool stops;
  } cases[] = {
      {"job click 495 285\n", true},     // inside the Esc button
      {"job click 470 285\n", false},    // its border
      {"job click 495 285 2\n", false},  // the right button
      {"job click 300 285\n", false},    // elsewhere on the panel
  };
  for (const Case& c : cases) {
    WriteBytes(file);
    Sort(c.click + PickField(2));
    EXPECT_TRUE(ReadBytes("VEDIROZ.DAT") == ReferenceSort(file, 2, c.stops ? 1 : 0).file)
        << c.click;
  }
}

TEST_F(SortCommandTest, AFailingFileOperationLeavesTheOldOrderOrTheNew) {
  const Bytes file = FileOf(Mixed(50));
  const Bytes sorted = ReferenceSort(file, 2, 0).file;
  WriteBytes(file);
  Sort(PickField(2));
  const std::int64_t total = operations_;
  ASSERT_GT(total, 3);
  for (std::int64_t at = 1; at <= total; ++at) {
    for (bool shortWrite : {false, true}) {
      WriteBytes(file);
      EXPECT_THROW(Sort(PickField(2), {at, EIO, false, shortWrite}), PlatformFailure) << at;
      platform_->FileSystem().CloseAll();
      const Bytes now = ReadBytes("VEDIROZ.DAT");
      EXPECT_TRUE(now == file || now == sorted) << "operation " << at << " of " << total;
    }
  }
}

TEST_F(SortCommandTest, EscInTheMenuLeavesTheFileAndTheScreenAlone) {
  const Bytes file = FileOf(Reversed(12));
  WriteBytes(file);
  ws_->screen.DrawFrame();
  std::string time;
  ws_->screen.ClockRefresh(time);
  const std::uint8_t* p = platform_->Screen().Data();
  std::vector<std::uint8_t> before(p, p + kScreenWidth * kScreenHeight);
  Sort("key Down\nkey Esc\n");
  EXPECT_TRUE(ReadBytes("VEDIROZ.DAT") == file);
  EXPECT_TRUE(std::vector<std::uint8_t>(p, p + kScreenWidth * kScreenHeight) == before);
  EXPECT_FALSE(book_->IsOpen());
  EXPECT_FALSE(std::filesystem::exists("temp.tmp"));
}

TEST_F(SortCommandTest, ThePanelShowsTheCountAndThePressedEsc) {
  WriteBytes(FileOf(Reversed(30)));
  Sort(PickField(2));
  WriteScreenshot(platform_->Screen(), "end.ppm");
  Shot end("end.ppm");
  EXPECT_EQ(end.TextAt(130, 265, 34, kWhite), "Sorting Database... Please Wait !!");
  EXPECT_EQ(end.TextAt(100, 290, 15, kBlack), "Number To Sort:");
  EXPECT_EQ(end.TextAt(218, 290, 3, kYellow), " 30");
  EXPECT_EQ(end.TextAt(290, 290, 14, kBlack), "Number Sorted:");
  EXPECT_EQ(end.Pixel(471, 271), kDarkGrey);  // Esc pressed: the dark bevel at its top left
  EXPECT_EQ(end.Pixel(519, 299), kLightRed);
}

// End to end: S from the main screen, Enter on Last Name, and the list redrawn on the last
// page with the bottom-of-file row selected; the file as the reference leaves it (shortened
// to its entries when the program ends).
TEST(SortEndToEndTest, FromSToTheRedrawnList) {
  ScratchDirectory dir;
  struct Case {
    std::string name, script;
    std::int64_t stopInPass;
  } cases[] = {
      {"completed", "key Up\nkey s\nkey Down\nkey Enter\nshot after.ppm\nkey Esc\n", 0},
      {"stopped", "job key Esc\nkey s\nkey Down\nkey Enter\nshot after.ppm\nkey Esc\n", 1},
      {"by the button", "click 550 246\nkey Down\nkey Enter\nshot after.ppm\nkey Esc\n", 0},
  };
  for (const Case& c : cases) {
    const Bytes file = FileOf(Reversed(20));
    WriteBytes(file);
    ASSERT_EQ(RunHeadless(c.script), 0) << c.name;
    Bytes want = ReferenceSort(file, 2, c.stopInPass).file;
    EXPECT_TRUE(ReadBytes("VEDIROZ.DAT") == want) << c.name;
    Shot after("after.ppm");
    // Entries 6 to 20 of the sorted file on rows 1 to 15, row 16 the selected bottom of file.
    for (int row = 1; row <= 15; ++row) {
      PhoneRecord r;
      std::copy_n(want.begin() + (row + 4) * kRecordBytes, kRecordBytes, r.Bytes().begin());
      EXPECT_EQ(after.TextAtCell(row + 6, 27, 20, kLightGrey), FieldText(r, 2))
          << c.name << ", row " << row;
    }
    EXPECT_EQ(after.TextAtCell(22, 27, 20, kBlack), "  (bottom of file)  ") << c.name;
    EXPECT_EQ(after.Pixel(8 * 26, 16 * 21), kLightGrey) << c.name;  // the selection bar
    EXPECT_EQ(after.Pixel(530, 240), kLightGrey) << c.name;         // the Sort button raised again
  }
}

}  // namespace
}  // namespace bluefern
