// A VEDIROZ.DAT link that another user planted is not followed, in any way the program runs:
// it stops with status 1 naming the link and its owner, and touches nothing (no lock, no
// scratch file removed, the file the link leads to neither shortened nor replaced). Making a
// link belong to another user needs root, as the tests have here; elsewhere they are skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "main/program.h"
#include "reliability_support.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::WriteText;

constexpr uid_t kOtherUser = 4321;

void GiveAway(const std::string& link) {
  ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0) << link;
}

TEST(LinkOwnerTest, AnotherUsersLinkToThePhoneBookIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const std::vector<std::vector<std::string>> modes = {
      {"--headless", "--script", "script.txt"},
      {"--import", "in.csv"},
      {"--export", "out.csv"},
  };
  // Straight to the file, and through a link of the user's own first.
  for (bool chained : {false, true}) {
    for (const std::vector<std::string>& args : modes) {
      SCOPED_TRACE(args.front() + (chained ? ", chained" : ""));
      ScratchDirectory dir;
      fs::create_directory("their");
      // A record and a half: the shortening at the end would cut it, a rewrite replace it.
      WriteText("their/target", std::string(kRecordBytes * 3 / 2, 'T'));
      WriteText("their/temp.tmp", "theirs");
      WriteText("script.txt", "key Esc\n");
      WriteText("in.csv", "FirstName\nAda\n");
      const std::string planted = chained ? "hop" : "VEDIROZ.DAT";
      fs::create_symlink("their/target", planted);
      GiveAway(planted);
      if (chained) fs::create_symlink("hop", "VEDIROZ.DAT");

      ::testing::internal::CaptureStderr();
      int status = RunProgram(args);
      std::string errors = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(status, 1);
      EXPECT_NE(errors.find(planted + " is a symbolic link that belongs to uid 4321"),
                std::string::npos)
          << errors;
      EXPECT_EQ(ReadBytes("their/target").size(), kRecordBytes * 3u / 2);
      EXPECT_TRUE(fs::exists("their/temp.tmp"));
      EXPECT_FALSE(fs::exists("VEDIROZ.DAT.lock"));
      EXPECT_FALSE(fs::exists("their/target.lock"));
      EXPECT_FALSE(fs::exists("out.csv"));
    }
  }
}

// The modem settings likewise: Parms neither shows the linked file's lines nor saves over it.
TEST(LinkOwnerTest, AnotherUsersLinkToTheModemSettingsIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  ScratchDirectory dir;
  fs::create_directory("their");
  const std::string theirs = "1\r\n9600\r\nATD\r\n;\r\nATH\r\n";
  WriteText("their/settings", theirs);
  fs::create_symlink("their/settings", "VMODEM.DAT");
  GiveAway("VMODEM.DAT");
  ::testing::internal::CaptureStderr();
  // Parms, a changed prefix, Tab to save.
  int status = testing::RunHeadless("key P\nkey Down\nkey Down\ntype atx\nkey Tab\nkey Esc\n");
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_NE(errors.find("VMODEM.DAT is a symbolic link that belongs to uid 4321"),
            std::string::npos)
      << errors;
  std::vector<std::uint8_t> after = ReadBytes("their/settings");
  EXPECT_EQ(std::string(after.begin(), after.end()), theirs);
  EXPECT_TRUE(fs::is_symlink("VMODEM.DAT"));
}

// Planted while the program runs: the next change refuses it, and the program ends as for a
// failure that keeps coming back.
TEST(LinkOwnerTest, ALinkPlantedWhileTheProgramRunsIsNotFollowedEither) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  ScratchDirectory dir;
  testing::WritePhoneBook(3);
  fs::create_directory("their");
  WriteText("their/target", "precious");
  // A long wait, then Insert: the link is put in place during the wait.
  int pid = testing::SpawnProgram("wait 7200000\nkey i\ntype Zed\nkey Tab\nkey Esc\n");
  ASSERT_TRUE(testing::AwaitFile("VEDIROZ.DAT.lock", 10'000));
  fs::remove("VEDIROZ.DAT");
  fs::create_symlink("their/target", "VEDIROZ.DAT");
  GiveAway("VEDIROZ.DAT");
  EXPECT_EQ(testing::WaitForProgramWithin(pid, 20'000), 1) << testing::SpawnedErrors();
  EXPECT_NE(testing::SpawnedErrors().find("belongs to uid 4321"), std::string::npos)
      << testing::SpawnedErrors();
  std::vector<std::uint8_t> target = ReadBytes("their/target");
  EXPECT_EQ(std::string(target.begin(), target.end()), "precious");
}

}  // namespace
}  // namespace bluefern
