// The Sort command on phone books up to the largest the list was meant to hold, from Enter in
// the field menu to the sorted file written and renamed; and GNU sort on the same keys as
// lines, run the same way, for scale.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "main/main_screen.h"
#include "main/record_list.h"
#include "main/sort_command.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "toolkit/field_editor.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A fresh directory (under TMPDIR, so the disk being measured can be chosen) and the pieces
// of the main screen the command works with.
class SortBench {
 public:
  SortBench() {
    std::string pattern = (fs::temp_directory_path() / "bluefern_sort_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw fs::filesystem_error("mkdtemp", {});
    dir_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    platform_ = std::make_unique<Platform>(MakeHeadlessDevice(true),
                                           MakeVirtualClock(*ParseCivil("2024-03-05 21:41:07")));
    screen_ = std::make_unique<MainScreen>(*platform_);
    book_ = std::make_unique<PhoneBook>(platform_->FileSystem());
    list_ = std::make_unique<RecordList>(platform_->Screen(), *book_);
    editor_ = std::make_unique<FieldEditor>(*platform_, *screen_);
    ui_ = std::make_unique<Ui>(Ui{*platform_, platform_->Screen(), *editor_, *screen_});
    ws_ = std::make_unique<Workspace>(Workspace{*ui_, *screen_, *book_, *list_});
    platform_->SetGraphicsMode();
  }
  ~SortBench() {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  void WriteBook(const std::vector<std::string>& lastNames) {
    std::string bytes;
    for (std::size_t i = 0; i < lastNames.size(); ++i) {
      PhoneRecord record = BlankRecord;
      AssignField(record.FirstName, "Entry " + std::to_string(i + 1));
      AssignField(record.LastName, lastNames[i]);
      AssignField(record.Phone, "555-" + std::to_string(i + 1));
      bytes.append(reinterpret_cast<const char*>(record.Bytes().data()), kRecordBytes);
    }
    std::ofstream(kPhoneBookName, std::ios::binary).write(bytes.data(), bytes.size());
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
  fs::path dir_, previous_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<MainScreen> screen_;
  std::unique_ptr<PhoneBook> book_;
  std::unique_ptr<RecordList> list_;
  std::unique_ptr<FieldEditor> editor_;
  std::unique_ptr<Ui> ui_;
  std::unique_ptr<Workspace> ws_;
};

std::vector<std::string> ReversedNames(int n) {
  std::vector<std::string> names;
  for (int i = n; i >= 1; --i) {
    char text[16];
    std::snprintf(text, sizeof text, "Name%06d", i);
    names.push_back(text);
  }
  return names;
}

// Mixed-case names of one to twelve letters, so that keys often share a long start.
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

void BM_SortReversedOnLastName(benchmark::State& state) {
  SortBench bench;
  const std::vector<std::string> names = ReversedNames(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    bench.WriteBook(names);
    state.SetIterationTime(bench.SortOnLastNameSeconds());
  }
}
BENCHMARK(BM_SortReversedOnLastName)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SortRandomOnLastName(benchmark::State& state) {
  SortBench bench;
  const std::vector<std::string> names = RandomNames(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    bench.WriteBook(names);
    state.SetIterationTime(bench.SortOnLastNameSeconds());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortRandomOnLastName)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32767)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// Both on the same random keys in one iteration; the time is ours, the counters give GNU
// sort's time and ours divided by it.
void BM_SortVersusGnuSort(benchmark::State& state) {
  SortBench bench;
  const std::vector<std::string> names = RandomNames(static_cast<int>(state.range(0)));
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
    ->Arg(1000)
    ->Arg(32767)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bluefern
