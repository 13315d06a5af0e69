// What the program does to the phone book's file beyond its bytes: a private file stays
// private, a symbolic link stays a link to the new entries, one program at a time holds a
// phone book, and a scratch file left by a killed run is cleared at the next start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/files.h"
#include "store/phone_book.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::WritePhoneBook;

// Insert on the bottom-of-file row, then Tab: a rewrite of the whole phone book.
const char* kAppend = "key i\ntype Zed\nkey Tab\n";

struct stat Stat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(FileSafetyTest, ARewriteKeepsTheModeOwnerAndGroup) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  ASSERT_EQ(::chmod("VEDIROZ.DAT", 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("VEDIROZ.DAT", 4321, 8765), 0);  // someone else's file
  }
  ASSERT_EQ(RunHeadless(kAppend), 0);
  struct stat info = Stat("VEDIROZ.DAT");
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT").size(), 4u * kRecordBytes);  // the rewrite happened
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
  }
}

TEST(FileSafetyTest, ASymbolicLinkStaysAndLeadsToTheNewEntries) {
  ScratchDirectory dir;
  fs::create_directory("books");
  WritePhoneBook(3, "books/mine.dat");
  fs::create_symlink("books/mine.dat", "VEDIROZ.DAT");
  ASSERT_EQ(RunHeadless(kAppend), 0);
  EXPECT_TRUE(fs::is_symlink("VEDIROZ.DAT"));
  EXPECT_EQ(fs::read_symlink("VEDIROZ.DAT"), "books/mine.dat");
  EXPECT_EQ(ReadBytes("books/mine.dat").size(), 4u * kRecordBytes);
  EXPECT_FALSE(fs::exists("temp.tmp"));
  EXPECT_FALSE(fs::exists("books/temp.tmp"));
}

TEST(FileSafetyTest, ASecondProgramOnThePhoneBookStopsBeforeTouchingAnything) {
  ScratchDirectory dir;
  Files files;
  std::unique_ptr<FileLock> held = LockPhoneBook(files);  // as the first program would
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunHeadless("shot s.ppm\n"), 1);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("VEDIROZ.DAT is in use by process " + std::to_string(::getpid())),
            std::string::npos)
      << errors;
  EXPECT_FALSE(fs::exists("VEDIROZ.DAT"));
  EXPECT_FALSE(fs::exists("s.ppm"));  // nothing drawn, no script line taken
  held.reset();
  EXPECT_EQ(RunHeadless("shot s.ppm\n"), 0);  // free again once the first has gone
  EXPECT_TRUE(fs::exists("s.ppm"));
}

TEST(FileSafetyTest, AStaleScratchFileGoesAtStartAndNothingElse) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  const auto before = ReadBytes("VEDIROZ.DAT");
  testing::WriteText("temp.tmp", std::string(5 * kRecordBytes, 'S'));
  ASSERT_EQ(RunHeadless("key Up\n"), 0);
  EXPECT_FALSE(fs::exists("temp.tmp"));
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
}

// A folder of that name is not a leftover of ours and is left alone; but every change would
// fail on it, after the user had typed the entry, so a run that may change the phone book
// refuses to start, naming it. An export, which changes nothing, goes on.
TEST(FileSafetyTest, AScratchFolderStopsTheStartBeforeAnythingIsTyped) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  const auto before = ReadBytes("VEDIROZ.DAT");
  fs::create_directory("temp.tmp");
  testing::WriteText("in.csv", "FirstName\nAda\n");
  const std::vector<std::vector<std::string>> changing = {
      {"--headless", "--script", "script.txt"}, {"--import", "in.csv"}};
  testing::WriteText("script.txt", "key i\ntype Zed\nkey Tab\nshot s.ppm\nkey Esc\n");
  for (const std::vector<std::string>& args : changing) {
    SCOPED_TRACE(args.front());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(args), 1);
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors,
              "bluefern: temp.tmp is a folder, and every change to VEDIROZ.DAT is built in a "
              "file of that name: move the folder away (or remove it), then start bluefern "
              "again\n");
    EXPECT_FALSE(fs::exists("s.ppm"));  // no script line taken
    EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
    EXPECT_TRUE(fs::is_directory("temp.tmp"));
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({"--export", "out.csv"}), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::exists("out.csv"));
}

}  // namespace
}  // namespace bluefern
