// The flushes of a rewrite, seen as the kernel sees them: the real program run under strace,
// whose record of system calls shows each fsync with the path of its descriptor. The file
// layer's own log of its steps (the fault injection tests read it) would still show a flush
// whose system call had gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "reliability_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

constexpr const char* kStrace = "/usr/bin/strace";

// One traced call: fsync of a path, or a rename from one path to another.
struct Call {
  std::string name;
  std::string path;  // fsync: the descriptor's path; rename: the new name
  std::string from;  // rename: the old name
};

// The calls of strace's record (-f -y), in order; a call split by another process's (its
// "<unfinished ...>" and "<... resumed>" halves) counts where it began.
std::vector<Call> TracedCalls(const std::string& record) {
  static const std::regex kFlush(R"re((?:^|\s)(fsync|fdatasync)\(\d+<([^>]*)>)re");
  static const std::regex kRename(R"re((?:^|\s)rename(?:at2?)?\([^"]*"([^"]*)",[^"]*"([^"]*)")re");
  std::vector<Call> calls;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, kFlush)) {
      calls.push_back({match[1], match[2], ""});
    } else if (std::regex_search(line, match, kRename)) {
      calls.push_back({"rename", match[2], match[1]});
    }
  }
  return calls;
}

std::string Shown(const std::vector<Call>& calls) {
  std::string shown;
  for (const Call& call : calls) {
    shown += "\n  " + call.name + " " + (call.from.empty() ? "" : call.from + " -> ") + call.path;
  }
  return shown;
}

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

// strace must be there and allowed to trace (a container may forbid ptrace).
bool CanTrace() {
  return ::access(kStrace, X_OK) == 0 &&
         std::system((std::string(kStrace) + " -o /dev/null /bin/true >/dev/null 2>&1").c_str()) ==
             0;
}

// A sort that rewrites the phone book: the new file must reach the disk (fsync) before its
// name replaces the old one, and the folder's entry after (fsync of the folder), or a crash
// could leave a phone book that is empty or gone.
TEST(FlushCallsTest, ARewriteFlushesTheNewFileBeforeTheRenameAndTheFolderAfter) {
  if (!CanTrace()) {
    GTEST_SKIP() << "strace is not installed (make deps installs it) or may not trace here";
  }
  ScratchDirectory dir;
  testing::PutImage(testing::ReversedBook(5));
  testing::WriteText("sort.txt", "key s\nkey Down\nkey Enter\nkey Esc\n");
  // LeakSanitizer cannot run under a tracer: in the sanitized build it stays off here.
  const std::string command = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + std::string(kStrace) +
                              " -f -y -qq -e trace=fsync,fdatasync,rename,renameat,renameat2"
                              " -o trace.txt " BLUEFERN_BINARY
                              " --headless --script sort.txt 2>errors.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << testing::ReadText("errors.txt");
  ASSERT_EQ(testing::TakeImage(), testing::Book(5)) << "the sort did not happen";

  const std::vector<Call> calls = TracedCalls(testing::ReadText("trace.txt"));
  SCOPED_TRACE("the traced calls:" + Shown(calls));
  const std::string folder = fs::canonical(fs::current_path()).string();
  int renames = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name != "rename" || NameOf(calls[i].path) != "VEDIROZ.DAT") continue;
    ++renames;
    const std::string scratch = NameOf(calls[i].from);
    bool flushed = false;
    for (std::size_t j = 0; j < i; ++j) {
      flushed = flushed || (calls[j].name == "fsync" && NameOf(calls[j].path) == scratch);
    }
    EXPECT_TRUE(flushed) << scratch << " became VEDIROZ.DAT without an fsync of it first";
    EXPECT_TRUE(i + 1 < calls.size() && calls[i + 1].name == "fsync" &&
                calls[i + 1].path == folder)
        << "the rename to VEDIROZ.DAT is not followed by an fsync of " << folder;
  }
  EXPECT_GT(renames, 0) << "the phone book was never replaced by a rename";
}

}  // namespace
}  // namespace bluefern
