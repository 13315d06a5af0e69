// Queries over the largest phone book the list was meant to hold, run headless through the
// whole program from the key Q to the main screen again. The baseline run opens the query
// and leaves it at once, so its time is start-up, the dialog and the repaint; what a query
// adds is the difference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "main/program.h"
#include "store/phone_book.h"
#include "store/phone_record.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 32767;

class BigPhoneBook {
 public:
  BigPhoneBook() {
    std::string pattern = (fs::temp_directory_path() / "bluefern-query-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw fs::filesystem_error("mkdtemp", {});
    dir_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    std::string bytes;
    for (int i = 1; i <= kEntries; ++i) {
      PhoneRecord record = BlankRecord;
      const std::string n = std::to_string(i);
      AssignField(record.FirstName, "First " + n);
      AssignField(record.LastName, "Last " + n);
      AssignField(record.Address1, n + " Main Street");
      AssignField(record.City, "Springfield");
      AssignField(record.State, "IL");
      AssignField(record.Zip, "627" + n);
      AssignField(record.Phone, "555-" + n);
      AssignField(record.Comment, "Entry number " + n);
      bytes.append(reinterpret_cast<const char*>(record.Bytes().data()), kRecordBytes);
    }
    std::ofstream(kPhoneBookName, std::ios::binary).write(bytes.data(), bytes.size());
  }
  ~BigPhoneBook() {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

 private:
  fs::path dir_;
  fs::path previous_;
};

void RunScript(benchmark::State& state, const std::string& script) {
  BigPhoneBook setup;
  std::ofstream("bench-script.txt") << script;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove("LPT1.TXT");
    state.ResumeTiming();
    int status = RunProgram(
        {"--headless", "--script", "bench-script.txt", "--clock", "2024-03-05 21:41:07"});
    if (status != 0) state.SkipWithError("the program failed");
  }
  if (fs::exists("LPT1.TXT")) state.counters["printed_bytes"] = double(fs::file_size("LPT1.TXT"));
}

void BM_QueryOpenedAndLeft(benchmark::State& state) { RunScript(state, "key q\nkey Esc\n"); }
BENCHMARK(BM_QueryOpenedAndLeft)->Unit(benchmark::kMillisecond);

// Every field searched, nothing found: the whole scan, then the main screen again.
void BM_QueryScanWithNoMatch(benchmark::State& state) {
  std::string script = "key q\nkey s\n";
  for (int k = 0; k < 10; ++k) script += "type zq\nkey Down\n";
  RunScript(state, script + "key Tab\n");
}
BENCHMARK(BM_QueryScanWithNoMatch)->Unit(benchmark::kMillisecond);

// Every entry on the printed list, into LPT1.TXT: 32 767 list entries in 6 554 pages.
void BM_QueryPrintEveryEntry(benchmark::State& state) {
  RunScript(state, "key q\nkey p\nkey Tab\n");
}
BENCHMARK(BM_QueryPrintEveryEntry)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bluefern
