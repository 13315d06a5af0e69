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
  // The phone book before the command. Made when the test runs, not when the tests are
  // listed: 10 000 entries are too costly to make in every test process.
  std::string (*before)();
  std::string script;
  // Every image the command may leave at some moment, given the one before; the run's own
  // final image is added.
  std::vector<Image> (*images)(const std::string& before);
};

std::string TenThousand() { return testing::Book(kEntries); }
std::vector<Image> NoOthers(const std::string&) { return {}; }

const KillScenario kKillScenarios[] = {
    {"InsertAtBottomOfFile", TenThousand, "key i\ntype Hal\nkey Tab\nkey Esc\n",
     [](const std::string&) -> std::vector<Image> {
       return {testing::BookWithGap(kEntries, kEntries + 1)};
     }},
    {"EraseNextToLast", TenThousand, "key Up\nkey Up\nkey e\nkey y\nkey Esc\n",
     [](const std::string& book) -> std::vector<Image> { return {Without(book, kEntries - 1)}; }},
    {"ShortenAtEsc", [] { return TenThousand() + std::string(100, 'x'); }, "key Esc\n",
     [](const std::string&) -> std::vector<Image> { return {TenThousand()}; }},
    {"ChangeLast", TenThousand, "key Up\nkey c\nkey #25\ntype Hal\nkey Tab\nkey Esc\n", NoOthers},
    // On Last Name: Last1, Last10, Last100... moves nearly every entry.
    {"SortOnLastName", TenThousand, "key s\nkey Down\nkey Enter\nkey Esc\n", NoOthers},
    {"QueryEditOfAFoundEntry", TenThousand,
     "key q\nkey s\ntype First9999\nkey Tab\nkey e\nkey #25\ntype Hal\nkey Tab\nkey Esc\n",
     NoOthers},
};

// The kills of one scenario are shared out among this many tests, which run in parallel;
// shard s makes kills s, s + kShards, s + 2 * kShards...: every moment is still tried.
constexpr int kShards = 4;

struct KillShard {
  const KillScenario* scenario;
  int shard;
};

void PrintTo(const KillShard& shard, std::ostream* out) {
  *out << shard.scenario->name << ", kills from " << shard.shard + 1 << " on, every " << kShards
       << "th";
}

std::vector<KillShard> KillShards() {
  std::vector<KillShard> shards;
  for (const KillScenario& scenario : kKillScenarios) {
    for (int shard = 0; shard < kShards; ++shard) shards.push_back({&scenario, shard});
  }
  return shards;
}

class KillTest : public ::testing::TestWithParam<KillShard> {};

TEST_P(KillTest, AKilledCommandLeavesBeforeOrAfterAndTheNextStartGoesOn) {
  const KillScenario& scenario = *GetParam().scenario;
  const std::string before = scenario.before();
  ScratchDirectory dir;

  // A whole run first: its result, and how long the command takes here, to spread the kills.
  testing::PutImage(before);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(testing::WaitForProgram(testing::SpawnProgram(scenario.script)), 0);
  auto took = std::chrono::steady_clock::now() - start;
  std::vector<Image> allowed = scenario.images(before);
  allowed.push_back(before);
  allowed.push_back(testing::TakeImage());
  ASSERT_NE(allowed.back(), before) << "the command changed nothing";
  ASSERT_FALSE(fs::exists("temp.tmp"));

  int killed = 0, changed = 0;
  for (int i = GetParam().shard; i < kKills; i += kShards) {
    SCOPED_TRACE(::testing::Message() << scenario.name << ", kill " << i + 1 << " of " << kKills);
    testing::PutImage(before);
    int pid = testing::SpawnProgram(scenario.script);
    // From at once to a little past the whole run's length.
    std::this_thread::sleep_for(took * (i * 1.2 / kKills));
    ::kill(pid, SIGKILL);
    if (testing::WaitForProgram(pid) == 128 + SIGKILL) ++killed;
    ASSERT_TRUE(testing::OneOf(testing::TakeImage(), allowed))
        << testing::Describe(testing::TakeImage()).substr(0, 200);
    if (testing::TakeImage() != before) ++changed;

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

INSTANTIATE_TEST_SUITE_P(Commands, KillTest, ::testing::ValuesIn(KillShards()),
                         [](const auto& info) {
                           return std::string(info.param.scenario->name) + "_Kills" +
                                  std::to_string(info.param.shard + 1) + "of" +
                                  std::to_string(kShards);
                         });

}  // namespace
}  // namespace bluefern
