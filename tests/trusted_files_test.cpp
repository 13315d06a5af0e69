// What the program loads and writes must be the user's: its modules (code that runs as the
// user), the default printer file, and the processes a print command starts. The cases with
// another user run under a second user that the test makes (useradd), which needs root;
// elsewhere they are skipped.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "main/program.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::kPeerName;
using testing::ReadText;
using testing::ScratchDirectory;
using testing::WriteText;

#define NEED_PEER(uid)                                            \
  std::string peerReason;                                         \
  const std::optional<uid_t> uid = testing::PeerUser(peerReason); \
  if (!uid) GTEST_SKIP() << peerReason

void GiveTo(const std::string& path, uid_t uid) {
  ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path << ": " << std::strerror(errno);
}

struct Ran {
  int status;  // the exit status, or 128 + the signal that ended it
  std::string errors;
};

// Runs a shell command line with its standard error kept.
Ran Shell(const std::string& command) {
  const std::string errors = fs::absolute("shell-errors.txt");
  int rc = std::system((command + " 2>" + errors).c_str());
  int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
  return {status, ReadText(errors)};
}

// --- Modules ---------------------------------------------------------------------------------

// A copy of the program with its phone-number module beside it, as an install lays them out
// (copy/bin/bluefern, copy/lib/bluefern/numbers.so). --region asks the module first.
struct ProgramCopy {
  ProgramCopy() {
    fs::create_directories("copy/bin");
    fs::create_directories("copy/lib/bluefern");
    fs::copy_file(BLUEFERN_BINARY, "copy/bin/bluefern");
    fs::copy_file(fs::path(BLUEFERN_BINARY).parent_path() / "../lib/bluefern/numbers.so", module);
  }
  // Runs the copy with the loader saying which libraries' code it ran.
  Ran Run() const {
    Ran ran = Shell("LD_DEBUG=files LD_DEBUG_OUTPUT=" + std::string(fs::absolute("loader")) +
                    " copy/bin/bluefern --region DE --export - >/dev/null");
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
      if (entry.path().filename().string().starts_with("loader.")) {
        loaderLog += ReadText(entry.path());
        fs::remove(entry.path());
      }
    }
    return ran;
  }
  bool ModuleCodeRan() const {
    return loaderLog.find("calling init: " + std::string(fs::absolute(module))) !=
           std::string::npos;
  }

  std::string module = "copy/lib/bluefern/numbers.so";
  mutable std::string loaderLog;
};

TEST(TrustedFilesTest, AModuleIsLoadedOnlyWhenItAndItsFoldersAreTheUsersOrRoots) {
  NEED_PEER(peer);
  struct Case {
    const char* name;
    std::function<void(ProgramCopy&)> make;
    std::string said;  // what the one line says after the module's path
  };
  const std::vector<Case> cases = {
      {"another user's module folder", [&](ProgramCopy&) { GiveTo("copy/lib", *peer); },
       std::string("/copy/lib on its way belongs to ") + kPeerName},
      {"another user's module", [&](ProgramCopy& copy) { GiveTo(copy.module, *peer); },
       std::string("it belongs to ") + kPeerName},
      {"lib/bluefern writable by others",
       [](ProgramCopy&) { fs::permissions("copy/lib/bluefern", fs::perms(0777)); },
       "on its way can be written by others (mode 0777)"},
      {"a module its group may write",
       [](ProgramCopy& copy) { fs::permissions(copy.module, fs::perms(0775)); },
       "it can be written by others (mode 0775)"},
      {"another user's link to the module",
       [&](ProgramCopy& copy) {
         fs::rename(copy.module, "copy/numbers.so");
         fs::create_symlink("../../numbers.so", copy.module);
         GiveTo(copy.module, *peer);
       },
       std::string("/copy/lib/bluefern/numbers.so on its way belongs to ") + kPeerName},
      {"a module cut short",
       [](ProgramCopy& copy) { fs::resize_file(copy.module, fs::file_size(copy.module) / 2); },
       "it is cut short, as by an interrupted install or copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    ProgramCopy copy;
    c.make(copy);
    Ran ran = copy.Run();
    EXPECT_EQ(ran.status, 1) << ran.errors;
    EXPECT_EQ(std::count(ran.errors.begin(), ran.errors.end(), '\n'), 1) << ran.errors;
    EXPECT_TRUE(ran.errors.starts_with("bluefern: cannot load the phone-number module " +
                                       std::string(fs::absolute(copy.module)) + " ("))
        << ran.errors;
    EXPECT_NE(ran.errors.find(c.said), std::string::npos) << ran.errors;
    EXPECT_FALSE(copy.ModuleCodeRan()) << copy.loaderLog;
  }
  // The copy as it was made: loaded, its code run.
  ScratchDirectory dir;
  ProgramCopy copy;
  Ran ran = copy.Run();
  EXPECT_EQ(ran.status, 0) << ran.errors;
  EXPECT_TRUE(copy.ModuleCodeRan()) << copy.loaderLog;
}

// --- The default printer file ------------------------------------------------------------------

constexpr const char* kPrintLabels = "key q\nkey l\nkey n\nkey Tab\nkey Esc\n";

TEST(TrustedFilesTest, AnotherUsersDefaultPrinterFileIsNotWritten) {
  NEED_PEER(peer);
  ScratchDirectory dir;
  testing::WritePhoneBook(2);
  WriteText("LPT1.TXT", "theirs\n");
  GiveTo("LPT1.TXT", *peer);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(testing::RunHeadless(kPrintLabels), 0);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find(std::string("line printer LPT1.TXT belongs to ") + kPeerName),
            std::string::npos)
      << errors;
  EXPECT_EQ(ReadText("LPT1.TXT"), "theirs\n");
  // Named with --lpt1, it is the user's choice.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(testing::RunHeadless(kPrintLabels, "2024-03-05 21:41:07", {"--lpt1", "LPT1.TXT"}), 0);
  errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "");
  EXPECT_NE(ReadText("LPT1.TXT"), "theirs\n");
  EXPECT_TRUE(ReadText("LPT1.TXT").starts_with("theirs\n"));
}

// --- A print command that leaves its process group ----------------------------------------------

bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST(TrustedFilesTest, APrintCommandIsEndedWithWhatItStartedThroughSetsid) {
  ScratchDirectory dir;
  testing::WritePhoneBook(2);
  // A process in a session of its own, which records its number and never ends; the
  // command takes its text only once the number is there.
  const std::string command =
      "|setsid sh -c 'echo $$ > escaped.pid; exec sleep 100000' </dev/null >/dev/null 2>&1 & "
      "while [ ! -s escaped.pid ]; do sleep 0.01; done; cat >/dev/null";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(testing::RunHeadless(kPrintLabels, "2024-03-05 21:41:07",
                                 {"--lpt1", command, "--lpt1-timeout", "2"}),
            0);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("did not end within 2 s of taking its output; stopped it"),
            std::string::npos)
      << errors;
  const std::string pid = ReadText("escaped.pid");
  ASSERT_FALSE(pid.empty());
  const pid_t escaped = static_cast<pid_t>(std::stol(pid));
  EXPECT_TRUE(ProcessGone(escaped)) << pid;
  // Left running: ended here, so that a failed run leaves nothing behind.
  if (!ProcessGone(escaped)) ::kill(escaped, SIGKILL);
}

// A command whose shell ends at once while what it started in a session of its own (setsid
// --fork) has not yet read anything: the run waits for it, and it gets the whole text.
TEST(TrustedFilesTest, APrintCommandHasEndedOnlyWhenWhatItStartedHas) {
  ScratchDirectory dir;
  testing::WritePhoneBook(40);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(testing::RunHeadless(kPrintLabels, "2024-03-05 21:41:07",
                                 {"--lpt1", "|setsid --fork sh -c 'sleep 0.2; cat > printed.txt'"}),
            0);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(testing::RunHeadless(kPrintLabels), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadText("printed.txt"), ReadText("LPT1.TXT"));
  EXPECT_FALSE(ReadText("printed.txt").empty());
}

}  // namespace
}  // namespace bluefern
