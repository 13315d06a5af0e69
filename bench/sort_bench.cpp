// The Sort command on phone books up to the largest the list was meant to hold, from Enter in
// the field menu to the sorted file written and renamed; and GNU sort on the same keys as
// lines, run the same way, for scale.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "headless_workspace.h"
#include "main/main_screen.h"
#include "main/record_list.h"
#include "main/sort_command.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "test_support.h"
#include "toolkit/field_editor.h"

namespace bluefern {
namespace {

using Clock = std::chrono::steady_clock;

// A fresh directory (under TMPDIR, so the disk being measured can be chosen) and the pieces
// of the main screen the command works with.
class SortBench {
 public:
  void WriteBook(const std::vector<std::string>& lastNames) {
    std::vector<PhoneRecord> records;
    for (std::size_t i = 0; i < lastNames.size(); ++i) {
      records.push_back(testing::NumberedEntry(static_cast<int>(i + 1)));
      AssignField(records.back().LastName, lastNames[i]);
    }
    testing::WritePhoneBook(records);
    // The same keys, 20 bytes each, one a line, for GNU sort.
    std::ofstream keys("keys.txt", std::ios::binary);
    for (const std::string& name : lastNames)
      keys << (name + std::string(20, ' ')).substr(0, 20) << '\n';
  }

  // The menu is answered at once (Down to Last Name, Enter): what is timed is the sort.
  double SortOnLastNameSeconds() {
    platform_->AttachScript(
        std::make_unique<Script>(ParseScript("key Down\nkey Enter\n", "bench")));
    BrowseState state;
    book_->OpenPhoneBook(state.TopRecord, state.RecordCount);
    Clock::time_point start = Clock::now();
    SortByField(*ws_, state);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  static double GnuSortSeconds() {
    Clock::time_point start = Clock::now();
    if (std::system("LC_ALL=C sort -f -s -o sorted.txt keys.txt") != 0)
      throw std::runtime_error("sort");
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

 private:
  testing::ScratchDirectory dir_;
  testing::HeadlessWorkspace parts_;
  Platform* platform_ = &parts_.platform();
  PhoneBook* book_ = &parts_.book();
  Workspace* ws_ = &parts_.ws();
};

// Keys in the three orders a sort meets: Name000001 up to NameN, the other way round, and
// mixed-case names of one to twelve letters, so that keys often share a long start.
enum KeyOrder { kRandom, kReversed, kSorted };

std::vector<std::string> NumberedNames(int n, bool reversed) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "Name%06d", reversed ? n + 1 - i : i);
    names.push_back(text);
  }
  return names;
}

std::vector<std::string> RandomNames(int n) {
  std::mt19937 gen(1234);
  std::uniform_int_distribution<int> letter(0, 51), length(1, 12);
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    std::string name;
    for (int k = length(gen); k > 0; --k) name += letters[letter(gen)];
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> Names(int n, int order) {
  return order == kRandom ? RandomNames(n) : NumberedNames(n, order == kReversed);
}

// Both on the same keys in one iteration; the time is ours, the counters give GNU sort's time
// (a whole sort -f -s process, as a user would run it) and ours divided by it.
void BM_SortVersusGnuSort(benchmark::State& state) {
  SortBench bench;
  const std::vector<std::string> names =
      Names(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  double ours = 0, gnu = 0;
  for (auto _ : state) {
    bench.WriteBook(names);
    double mine = bench.SortOnLastNameSeconds();
    double theirs = SortBench::GnuSortSeconds();
    state.SetIterationTime(mine);
    ours += mine;
    gnu += theirs;
  }
  state.counters["gnu_sort_ms"] = benchmark::Counter(1000 * gnu / state.iterations());
  state.counters["ratio"] = benchmark::Counter(gnu > 0 ? ours / gnu : 0);
}
BENCHMARK(BM_SortVersusGnuSort)
    ->ArgNames({"entries", "order"})
    ->ArgsProduct({{1000, 10000, 32767}, {kRandom, kReversed, kSorted}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bluefern
