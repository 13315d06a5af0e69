// The phone book where it cannot be changed the usual way: a second name (a hard link) that a
// rewrite leaves behind, and a phone book that may only be read (its mode, another user's
// folder, a read-only mount), which is browsed, searched and exported, every change refused.
// The other-user and mount cases need root; elsewhere they are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "main/program.h"
#include "reliability_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::kPeerName;
using testing::ReadBytes;
using testing::ReadText;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::WritePhoneBook;
using testing::WriteText;

TEST(BookNamesTest, AHardLinkKeepsTheOldPhoneBookAndTheRunSaysWhichNameOnce) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  fs::create_hard_link("VEDIROZ.DAT", "backup.DAT");
  const std::vector<std::uint8_t> before = ReadBytes("VEDIROZ.DAT");
  ::testing::internal::CaptureStderr();
  // Two changes.
  ASSERT_EQ(RunHeadless("key i\ntype Zed\nkey Tab\nkey i\ntype Amy\nkey Tab\nkey Esc\n"), 0);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors,
            "bluefern: VEDIROZ.DAT has another name (a hard link): backup.DAT. Every change "
            "writes the phone book anew under VEDIROZ.DAT alone, so that name keeps the phone "
            "book as it was before this change\n");
  EXPECT_EQ(ReadBytes("backup.DAT"), before);
  EXPECT_NE(ReadBytes("VEDIROZ.DAT"), before);

  // Said once a run, though the change that said it failed and the run started again.
  fs::remove("backup.DAT");
  fs::create_hard_link("VEDIROZ.DAT", "backup.DAT");
  RunProbe probe;
  // The start looks at temp.tmp twice; the third use is the first Insert's.
  probe.fault = {.at = 3, .error = EIO, .path = "temp.tmp"};
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(RunHeadless("key i\ntype Zed\nkey Tab\nkey i\ntype Amy\nkey Tab\nkey Esc\n",
                        "2024-03-05 21:41:07", {}, &probe),
            0);
  const std::string again = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 2) << again;
  EXPECT_TRUE(again.starts_with(errors)) << again;
  EXPECT_NE(again.find("(restarting)"), std::string::npos) << again;
  EXPECT_NE(ReadBytes("VEDIROZ.DAT"), ReadBytes("backup.DAT"));

  // Names elsewhere are counted, since only the phone book's own folder is looked through.
  fs::remove("backup.DAT");
  fs::create_hard_link("VEDIROZ.DAT", "a.DAT");
  fs::create_hard_link("VEDIROZ.DAT", "b.DAT");
  fs::create_directory("sub");
  fs::create_hard_link("VEDIROZ.DAT", "sub/c.DAT");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(RunHeadless("key i\ntype Bea\nkey Tab\nkey Esc\n"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "bluefern: VEDIROZ.DAT has 3 other names (hard links): a.DAT, b.DAT, and 1 outside "
            "its folder. Every change writes the phone book anew under VEDIROZ.DAT alone, so "
            "those keep the phone book as it was before this change\n");
}

// --- Read-only phone books -------------------------------------------------------------------

struct Ran {
  int status;
  std::string errors;
};

// The program as the second user can run it: the build's own where every folder on its way
// lets others through, else a copy of it and its modules in a folder of root's under /tmp (a
// clone in /root, whose mode is 0700, is out of that user's reach).
class PeerProgram {
 public:
  PeerProgram() : path_(BLUEFERN_BINARY) {
    const std::string reach = "runuser -u " + std::string(kPeerName) + " -- test -x " + path_;
    if (std::system(reach.c_str()) == 0) return;
    char folder[] = "/tmp/bluefern-peer-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return;
    copy_ = folder;
    fs::permissions(copy_, fs::perms(0755));
    const fs::path build = fs::path(BLUEFERN_BINARY).parent_path().parent_path();
    fs::create_directories(copy_ / "bin");
    fs::copy_file(BLUEFERN_BINARY, copy_ / "bin/bluefern");
    fs::copy(build / "lib", copy_ / "lib", fs::copy_options::recursive);
    path_ = (copy_ / "bin/bluefern").string();
  }
  ~PeerProgram() {
    std::error_code ignored;
    if (!copy_.empty()) fs::remove_all(copy_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  fs::path copy_;
};

const std::string& PeerBinary() {
  static const PeerProgram program;
  return program.Path();
}

// The program run as the second user in the current folder.
Ran RunAsPeer(const std::string& args) {
  const std::string errors = fs::absolute("peer-errors.txt");
  int rc = std::system(("runuser -u " + std::string(kPeerName) + " -- " + PeerBinary() + " " +
                        args + " >peer-output.txt 2>" + errors)
                           .c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc), ReadText(errors)};
}

// Every command that would change the phone book, between two that only read it: More,
// Insert, Change, Erase (on the entry selected), Sort, then Query on the screen and Edit on
// the first match.
constexpr const char* kEveryChange =
    "key Up\nkey m\nkey Esc\nkey i\nkey c\nkey e\nkey s\nkey q\nkey s\nkey Tab\nkey e\nkey Esc\n";
const std::string kRefusals =
    "Insert refused: VEDIROZ.DAT is read-only (REASON); make it writable to change it\n"
    "bluefern: Change refused: VEDIROZ.DAT is read-only (REASON); make it writable to change it\n"
    "bluefern: Erase refused: VEDIROZ.DAT is read-only (REASON); make it writable to change it\n"
    "bluefern: Sort refused: VEDIROZ.DAT is read-only (REASON); make it writable to change it\n"
    "bluefern: Edit refused: VEDIROZ.DAT is read-only (REASON); make it writable to change it\n";

std::string Expected(const std::string& reason) {
  std::string text =
      "bluefern: VEDIROZ.DAT is read-only (REASON): it can be browsed, searched, dialed and "
      "exported, and every change is refused; to change it, make it writable (chmod u+w, or a "
      "writable mount) and start again\nbluefern: " +
      kRefusals;
  for (std::size_t at; (at = text.find("REASON")) != std::string::npos;) {
    text.replace(at, 6, reason);
  }
  return text;
}

TEST(BookNamesTest, AReadOnlyPhoneBookIsReadAndEveryChangeRefused) {
  std::string reason;
  const std::optional<uid_t> peer = testing::PeerUser(reason);
  if (!peer) GTEST_SKIP() << reason;
  ScratchDirectory dir;
  fs::permissions(".", fs::perms(0755));
  WritePhoneBook(3);
  WriteText("script.txt", kEveryChange);
  const std::vector<std::uint8_t> before = ReadBytes("VEDIROZ.DAT");
  // The user's own phone book at mode 0444, in the user's own folder.
  ASSERT_EQ(::chown(".", *peer, *peer), 0);
  ASSERT_EQ(::chown("VEDIROZ.DAT", *peer, *peer), 0);
  fs::permissions("VEDIROZ.DAT", fs::perms(0444));
  Ran ran = RunAsPeer("--headless --script script.txt");
  EXPECT_EQ(ran.status, 0) << ran.errors;
  EXPECT_EQ(ran.errors, Expected("Permission denied"));
  ran = RunAsPeer("--export -");
  EXPECT_EQ(ran.status, 0) << ran.errors;
  const std::string exported = ReadText("peer-output.txt");
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 4);  // a header, three entries
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
  WriteText("in.csv", "FirstName\nAda\n");
  ran = RunAsPeer("--import in.csv");
  EXPECT_EQ(ran.status, 1) << ran.errors;
  EXPECT_NE(ran.errors.find("VEDIROZ.DAT is read-only (Permission denied): the change is not made"),
            std::string::npos)
      << ran.errors;
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);

  // Another user's phone book in a folder the user may not write to, where that user's
  // lock file is: a shared lock on it, which the owner's running program keeps off.
  fs::remove("VEDIROZ.DAT.lock");
  ASSERT_EQ(::chown(".", 0, 0), 0);
  ASSERT_EQ(::chown("VEDIROZ.DAT", 0, 0), 0);
  fs::permissions("VEDIROZ.DAT", fs::perms(0644));
  const int owner = testing::SpawnProgram("wait 7200000\nkey Esc\n");
  ASSERT_TRUE(testing::AwaitFile("VEDIROZ.DAT.lock", 10'000));
  ran = RunAsPeer("--export -");
  EXPECT_EQ(ran.status, 1) << ran.errors;
  EXPECT_NE(ran.errors.find("VEDIROZ.DAT is in use by process " + std::to_string(owner)),
            std::string::npos)
      << ran.errors;
  ::kill(owner, SIGTERM);
  EXPECT_EQ(testing::WaitForProgramWithin(owner, 20'000), 0);
  ran = RunAsPeer("--headless --script script.txt");
  EXPECT_EQ(ran.status, 0) << ran.errors;
  EXPECT_EQ(ran.errors, Expected("Permission denied"));
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);

  // While the reader runs, the owner's program is kept off, and the number left in the lock
  // file by the owner's last run is not taken for the holder.
  // The reader waits for a print command that never ends: it holds its lock until stopped.
  WriteText("print.txt", "key q\nkey l\nkey n\nkey Tab\nkey Esc\n");
  WriteText("reader.pid", "");
  ASSERT_EQ(::chown("reader.pid", *peer, *peer), 0);
  ASSERT_EQ(std::system(("runuser -u " + std::string(kPeerName) +
                         " -- sh -c 'echo $$ >reader.pid; exec " + PeerBinary() +
                         " --headless --script print.txt --lpt1 \"|exec sleep 100000\" "
                         "--lpt1-timeout 3600' >/dev/null 2>&1 &")
                            .c_str()),
            0);
  bool held = false;
  for (int tries = 0; tries < 1000 && !held; ++tries) {
    const int fd = ::open("VEDIROZ.DAT.lock", O_RDONLY | O_CLOEXEC);
    held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(held);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({"--export", "out.csv"}), 1);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  const std::string number = ReadText("reader.pid");
  ASSERT_FALSE(number.empty());
  const pid_t reader = static_cast<pid_t>(std::stol(number));
  ::kill(reader, SIGTERM);
  for (int tries = 0; tries < 1000 && ::kill(reader, 0) == 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(errors, "bluefern: VEDIROZ.DAT is in use by another program (lock VEDIROZ.DAT.lock)\n");
}

// With no entry to show and none that can be put in, every start would fail alike: the run
// stops at once, in one line that says what to do.
TEST(BookNamesTest, AStartWithNoPhoneBookToShowStopsAtOnce) {
  std::string reason;
  const std::optional<uid_t> peer = testing::PeerUser(reason);
  if (!peer) GTEST_SKIP() << reason;
  struct Case {
    const char* name;
    bool empty;  // an empty phone book of mode 0444, else none in a folder of root's
    std::string said;
  };
  const Case cases[] = {
      {"an empty read-only phone book", true,
       "bluefern: VEDIROZ.DAT is read-only (Permission denied) and holds no entry, so there is "
       "nothing to show and the sample entry cannot go in: make it writable (chmod u+w, or a "
       "writable mount), or start bluefern where your phone book is\n"},
      {"no phone book where none can be made", false,
       "bluefern: cannot open VEDIROZ.DAT: Permission denied: there is no phone book here and "
       "none can be made; start bluefern in a folder you may write to (--dir DIR, or "
       "--data-dir)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    fs::permissions(".", fs::perms(0755));
    WriteText("script.txt", "shot s.ppm\nkey Esc\n");
    if (c.empty) {
      WriteText("VEDIROZ.DAT", "");
      ASSERT_EQ(::chown(".", *peer, *peer), 0);
      ASSERT_EQ(::chown("VEDIROZ.DAT", *peer, *peer), 0);
      fs::permissions("VEDIROZ.DAT", fs::perms(0444));
    }
    Ran ran = RunAsPeer("--headless --script script.txt");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.errors, c.said);
    EXPECT_FALSE(fs::exists("s.ppm"));
    EXPECT_EQ(fs::exists("VEDIROZ.DAT"), c.empty);
  }
}

TEST(BookNamesTest, APhoneBookOnAReadOnlyMountIsReadAndEveryChangeRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can mount a file system";
  ScratchDirectory dir;
  fs::create_directory("ro");
  if (::mount("tmpfs", "ro", "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount(at.c_str()); }
  } unmount{fs::absolute("ro")};
  // --dir enters the folder, and the program runs in this process.
  auto back = [&] { fs::current_path(dir.Path()); };
  WritePhoneBook(3, "ro/VEDIROZ.DAT");
  const std::vector<std::uint8_t> before = ReadBytes("ro/VEDIROZ.DAT");
  ASSERT_EQ(::mount(nullptr, "ro", nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  WriteText("script.txt", kEveryChange);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(testing::RunHeadless(kEveryChange, "2024-03-05 21:41:07", {"--dir", "ro"}), 0);
  back();
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, Expected("Read-only file system"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({"--dir", "ro", "--export", "out.csv"}), 0);
  back();
  errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("exported 3 entries to"), std::string::npos) << errors;
  EXPECT_EQ(ReadBytes("ro/VEDIROZ.DAT"), before);
  EXPECT_FALSE(fs::exists("ro/VEDIROZ.DAT.lock"));
  const std::string exported = ReadText("out.csv");
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 4);  // a header, three entries
  // Cards would carry identities that no file keeps: a vdir is refused, nothing written.
  const std::string vdir = (fs::path(dir.Path()) / "vdir").string() + "/";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({"--dir", "ro", "--export", vdir}), 1);
  back();
  errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("VEDIROZ.DAT may only be read (Read-only file system) and VEDIROZ.IDS "
                        "does not hold its entries' identities"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(!fs::exists("vdir") || fs::is_empty("vdir"));
}

}  // namespace
}  // namespace bluefern
