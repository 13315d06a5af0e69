// The real program, killed with SIGKILL at many moments of a command on a 10 000-entry phone
// book: afterwards a fresh start shows a whole phone book that is the one from before the
// command or the one after it, whatever temp.tmp was left.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "reliability_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::Image;
using testing::ScratchDirectory;

constexpr int kEntries = 10000;
constexpr int kKills = 40;

// The entries without entry n.
std::string Without(const std::string& book, int n) {
  std::string bytes = book;
  bytes.erase(static_cast<std::size_t>(n - 1) * kRecordBytes, kRecordBytes);
  return bytes;
}

struct KillScenario {
  const char* name;
  std::string before;
  std::string script;
  // Every image the command may leave at some moment; the run's own final image is added.
  std::vector<Image> images;
};

std::vector<KillScenario> KillScenarios() {
  const std::string book = testing::Book(kEntries);
  return {
      {"InsertAtBottomOfFile",
       book,
       "key i\ntype Hal\nkey Tab\nkey Esc\n",
       {testing::BookWithGap(kEntries, kEntries + 1)}},
      {"EraseNextToLast",
       book,
       "key Up\nkey Up\nkey e\nkey y\nkey Esc\n",
       {Without(book, kEntries - 1)}},
      {"ShortenAtEsc", book + std::string(100, 'x'), "key Esc\n", {book}},
      {"ChangeLast", book, "key Up\nkey c\nkey #25\ntype Hal\nkey Tab\nkey Esc\n", {}},
      // On Last Name: Last1, Last10, Last100... moves nearly every entry.
      {"SortOnLastName", book, "key s\nkey Down\nkey Enter\nkey Esc\n", {}},
      {"QueryEditOfAFoundEntry",
       book,
       "key q\nkey s\ntype First9999\nkey Tab\nkey e\nkey #25\ntype Hal\nkey Tab\nkey Esc\n",
       {}},
  };
}

void PrintTo(const KillScenario& scenario, std::ostream* out) { *out << scenario.name; }

class KillTest : public ::testing::TestWithParam<KillScenario> {};

TEST_P(KillTest, AKilledCommandLeavesBeforeOrAfterAndTheNextStartGoesOn) {
  const KillScenario& scenario = GetParam();
  ScratchDirectory dir;

  // A whole run first: its result, and how long the command takes here, to spread the kills.
  testing::PutImage(scenario.before);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(testing::WaitForProgram(testing::SpawnProgram(scenario.script)), 0);
  auto took = std::chrono::steady_clock::now() - start;
  std::vector<Image> allowed = scenario.images;
  allowed.push_back(scenario.before);
  allowed.push_back(testing::TakeImage());
  ASSERT_NE(allowed.back(), scenario.before) << "the command changed nothing";
  ASSERT_FALSE(fs::exists("temp.tmp"));

  int killed = 0, changed = 0;
  for (int i = 0; i < kKills; ++i) {
    SCOPED_TRACE(::testing::Message() << scenario.name << ", kill " << i + 1 << " of " << kKills);
    testing::PutImage(scenario.before);
    int pid = testing::SpawnProgram(scenario.script);
    // From at once to a little past the whole run's length.
    std::this_thread::sleep_for(took * (i * 1.2 / kKills));
    ::kill(pid, SIGKILL);
    if (testing::WaitForProgram(pid) == 128 + SIGKILL) ++killed;
    ASSERT_TRUE(testing::OneOf(testing::TakeImage(), allowed))
        << testing::Describe(testing::TakeImage()).substr(0, 200);
    if (testing::TakeImage() != scenario.before) ++changed;

    // A stale temp.tmp, when the kill left none, must not stop the next start either.
    if (!fs::exists("temp.tmp") && i % 2 == 1) testing::WriteText("temp.tmp", "stale");
    ASSERT_EQ(testing::WaitForProgram(testing::SpawnProgram("shot end.ppm\n")), 0);
    EXPECT_TRUE(testing::ShowsMainScreen("end.ppm"));
    EXPECT_FALSE(fs::exists("temp.tmp"));
    EXPECT_TRUE(testing::OneOf(testing::TakeImage(), allowed));
  }
  // How the kills fell, for the record: killed before the end, and leaving a changed file.
  RecordProperty("killed", killed);
  RecordProperty("changed", changed);
}

INSTANTIATE_TEST_SUITE_P(Commands, KillTest, ::testing::ValuesIn(KillScenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bluefern
