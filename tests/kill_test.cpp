// The real program, killed with SIGKILL at many moments of a command on a 10 000-entry phone
// book: afterwards a fresh start shows a whole phone book that is the one from before the
// command or the one after it, whatever temp.tmp was left, and finds every entry's identity
// as the command left it, without pairing them again. A sync killed at any moment loses
// nothing, and the next sync finishes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "reliability_support.h"
#include "store/phone_book.h"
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

// The identities a start finds, handed out (and so saved); said: what it told about them.
std::vector<EntryIdentity> IdentitiesAtStart(std::string& said) {
  Files files;
  PhoneBook book(files);
  book.SetNoteSink([&said](const std::string& note) { said += note + "\n"; });
  book.SaveIdentities();
  return book.Identities().ids;
}

// How many of after's identities were in before.
std::size_t Kept(const std::vector<EntryIdentity>& before,
                 const std::vector<EntryIdentity>& after) {
  std::vector<EntryIdentity> a = before, b = after;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::vector<EntryIdentity> both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  return both.size();
}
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
    std::string said;
    const std::vector<EntryIdentity> identities = IdentitiesAtStart(said);
    int pid = testing::SpawnProgram(scenario.script);
    // From at once to a little past the whole run's length.
    std::this_thread::sleep_for(took * (i * 1.2 / kKills));
    ::kill(pid, SIGKILL);
    if (testing::WaitForProgram(pid) == 128 + SIGKILL) ++killed;
    ASSERT_TRUE(testing::OneOf(testing::TakeImage(), allowed))
        << testing::Describe(testing::TakeImage()).substr(0, 200);
    // Each command keeps every identity of the entries that stay: at most one is new or gone.
    said.clear();
    const std::vector<EntryIdentity> left = IdentitiesAtStart(said);
    EXPECT_EQ(said, "");
    EXPECT_EQ(Kept(identities, left), std::min(identities.size(), left.size()));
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

// A --sync killed at any moment of its work on a 1 000-entry phone book and a folder changed
// on both sides: the phone book is whole, every card file whole, and the next sync brings
// both sides into step with nothing lost, nothing twice and no conflict made up.
TEST(KilledSyncTest, TheNextSyncFinishesIt) {
  constexpr int kSyncEntries = 1000;
  ScratchDirectory dir;
  auto makeStart = [] {
    for (const char* name : {"VEDIROZ.DAT", "VEDIROZ.IDS", "VEDIROZ.SYN", "CONFLICT.VCF"}) {
      fs::remove(name);
    }
    fs::remove_all("vdir");
    testing::PutImage(testing::Book(kSyncEntries));
    int first = testing::SpawnBinary({"--sync", "vdir/"});
    if (testing::WaitForProgram(first) != 0) return false;
    // Changes on both sides, none of them on both: the cards of entries 101 to 150
    // rewritten by another program, those of 151 to 200 removed, entries 1 to 50 changed here.
    for (const auto& entry : fs::directory_iterator("vdir")) {
      const std::string path = entry.path().string();
      std::string text = testing::ReadText(path);
      const std::size_t at = text.find("\r\nFN:First");
      const int n = std::stoi(text.substr(at + 10));
      if (n > 100 && n <= 150) {
        text.insert(text.find("END:VCARD"), "EMAIL:someone@example.org\r\n");
        testing::WriteText(path, text);
      } else if (n > 150 && n <= 200) {
        fs::remove(path);
      }
    }
    std::string book = *testing::TakeImage();
    for (int n = 0; n < 50; ++n) book[static_cast<std::size_t>(n) * kRecordBytes] = 'Z';
    testing::WriteText("VEDIROZ.DAT", book);
    return true;
  };
  ASSERT_TRUE(makeStart());
  const fs::path start =
      fs::path(dir.Path()).parent_path() / (fs::path(dir.Path()).filename().string() + "-start");
  fs::remove_all(start);
  fs::create_directory(start);
  for (const auto& entry : fs::directory_iterator(".")) {
    fs::copy(entry.path(), start / entry.path().filename(), fs::copy_options::recursive);
  }
  auto restore = [&] {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    for (const auto& entry : fs::directory_iterator(start)) {
      fs::copy(entry.path(), fs::path(".") / entry.path().filename(), fs::copy_options::recursive);
    }
  };
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(testing::WaitForProgram(testing::SpawnBinary({"--sync", "vdir/"})), 0)
      << testing::SpawnedErrors();
  auto took = std::chrono::steady_clock::now() - started;
  const Image wanted = testing::TakeImage();
  const std::size_t cards = static_cast<std::size_t>(
      std::distance(fs::directory_iterator("vdir"), fs::directory_iterator{}));
  ASSERT_EQ(cards, static_cast<std::size_t>(kSyncEntries - 50));
  ASSERT_FALSE(fs::exists("CONFLICT.VCF"));
  for (int i = 0; i < kKills; ++i) {
    SCOPED_TRACE(::testing::Message() << "kill " << i + 1 << " of " << kKills);
    restore();
    int pid = testing::SpawnBinary({"--sync", "vdir/"});
    std::this_thread::sleep_for(took * (i * 1.2 / kKills));
    ::kill(pid, SIGKILL);
    testing::WaitForProgram(pid);
    for (const auto& entry : fs::directory_iterator("vdir")) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".")) continue;
      const std::string text = testing::ReadText(entry.path().string());
      EXPECT_TRUE(text.starts_with("BEGIN:VCARD") && text.ends_with("END:VCARD\r\n")) << name;
    }
    ASSERT_EQ(testing::WaitForProgram(testing::SpawnBinary({"--sync", "vdir/"})), 0)
        << testing::SpawnedErrors();
    ASSERT_EQ(testing::WaitForProgram(testing::SpawnBinary({"--sync", "vdir/"})), 0);
    EXPECT_NE(testing::SpawnedErrors().find("0 entries added, 0 changed, 0 erased; the folder: 0 "
                                            "cards added, 0 changed, 0 removed; " +
                                            std::to_string(cards) + " in step"),
              std::string::npos)
        << testing::SpawnedErrors();
    // What a kill left half done is finished, not taken for a change on both sides.
    EXPECT_FALSE(fs::exists("CONFLICT.VCF"));
    std::vector<std::string> got = testing::FirstNames(*testing::TakeImage());
    std::vector<std::string> want = testing::FirstNames(*wanted);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
  fs::remove_all(start);
}

}  // namespace
}  // namespace bluefern
