// Queries over the largest phone book the list was meant to hold, run headless through the
// whole program from the key Q to the main screen again. The baseline run opens the query
// and leaves it at once, so its time is start-up, the dialog and the repaint; what a query
// adds is the difference. For scale, grep -i -c counts the same search in the same entries
// written as text, one entry a line, in the same iteration.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "main/program.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 32767;

// The phone book of kEntries numbered entries, and the same fields as text for grep.
class BigPhoneBook {
 public:
  BigPhoneBook() {
    testing::WritePhoneBook(kEntries);
    std::ofstream lines("entries.txt", std::ios::binary);
    for (int n = 1; n <= kEntries; ++n) {
      const PhoneRecord record = testing::NumberedEntry(n);
      for (int k = 1; k <= kFieldCount; ++k) lines << FieldText(record, k) << '\t';
      lines << '\n';
    }
  }

 private:
  testing::ScratchDirectory dir_;
};

// grep's time in seconds; its count must be `expected`, or the peer did other work.
double GrepSeconds(const std::string& pattern, int expected) {
  Clock::time_point start = Clock::now();
  // grep exits 1 when it counts nothing; the count itself is checked below.
  const int status = std::system(("grep -i -c '" + pattern + "' entries.txt > count.txt").c_str());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  int counted = -1;
  std::ifstream("count.txt") >> counted;
  if (status == -1 || counted != expected) throw std::runtime_error("grep counted otherwise");
  return seconds;
}

// grepPattern empty: no peer.
void RunScript(benchmark::State& state, const std::string& script,
               const std::string& grepPattern = "", int grepCount = 0) {
  BigPhoneBook setup;
  std::ofstream("bench-script.txt") << script;
  double grep = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove("LPT1.TXT");
    state.ResumeTiming();
    int status = RunProgram(
        {"--headless", "--script", "bench-script.txt", "--clock", "2024-03-05 21:41:07"});
    if (status != 0) state.SkipWithError("the program failed");
    if (!grepPattern.empty()) {
      state.PauseTiming();
      grep += GrepSeconds(grepPattern, grepCount);
      state.ResumeTiming();
    }
  }
  if (!grepPattern.empty())
    state.counters["grep_ms"] = benchmark::Counter(1000 * grep / state.iterations());
  if (fs::exists("LPT1.TXT")) state.counters["printed_bytes"] = double(fs::file_size("LPT1.TXT"));
}

void BM_QueryOpenedAndLeft(benchmark::State& state) { RunScript(state, "key q\nkey Esc\n"); }
BENCHMARK(BM_QueryOpenedAndLeft)->Unit(benchmark::kMillisecond);

// Every field searched, nothing found: the whole scan, then the main screen again.
void BM_QueryScanWithNoMatch(benchmark::State& state) {
  std::string script = "key q\nkey s\n";
  for (int k = 0; k < 10; ++k) script += "type zq\nkey Down\n";
  RunScript(state, script + "key Tab\n", "zq", 0);
}
BENCHMARK(BM_QueryScanWithNoMatch)->Unit(benchmark::kMillisecond);

// Every entry on the printed list, into LPT1.TXT: 32 767 list entries in 6 554 pages. grep
// counts a text every line holds.
void BM_QueryPrintEveryEntry(benchmark::State& state) {
  RunScript(state, "key q\nkey p\nkey Tab\n", "main street", kEntries);
}
BENCHMARK(BM_QueryPrintEveryEntry)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bluefern
