// The Sort command on phone books up to the largest the list was meant to hold, from Enter in
// the field menu to the sorted file written and renamed; beside it, in the same iteration, the
// least a program can do for the same result: GNU sort on the same keys as lines, run as a
// process, and one durable write of a file of the phone book's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "headless_workspace.h"
#include "main/main_screen.h"
#include "main/record_list.h"
#include "main/sort_command.h"
#include "platform/clock.h"
#include "platform/display/device.h"
#include "platform/platform.h"
#include "platform/script/script.h"
#include "test_support.h"
#include "toolkit/field_editor.h"

namespace bluefern {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed in the sort benchmark");
}

// Writes bytes to path and flushes them, so that the timed work does not pay for writing out
// what the setting up left.
void WriteFlushed(const char* path, const std::string& bytes) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Check(fd >= 0, "creating a fixture");
  Check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
        "writing a fixture");
  Check(::fsync(fd) == 0 && ::close(fd) == 0, "flushing a fixture");
}

// A fresh directory (under TMPDIR, so the disk being measured can be chosen) and the pieces
// of the main screen the command works with; the phone book of the given last names, and the
// same keys, 20 bytes each, one a line, for GNU sort.
class SortBench {
 public:
  explicit SortBench(const std::vector<std::string>& lastNames) {
    for (std::size_t i = 0; i < lastNames.size(); ++i) {
      PhoneRecord r = testing::NumberedEntry(static_cast<int>(i + 1));
      AssignField(r.LastName, lastNames[i]);
      bookBytes_.append(reinterpret_cast<const char*>(r.Bytes().data()), kRecordBytes);
      keyLines_ += (lastNames[i] + std::string(20, ' ')).substr(0, 20) + '\n';
    }
    // The file the peer's durable write replaces, as the sort replaces the phone book.
    WritePeerFile();
  }

  // The phone book and the keys as they were before any sort.
  void Reset() {
    WriteFlushed("VEDIROZ.DAT", bookBytes_);
    WriteFlushed("keys.txt", keyLines_);
  }

  // The menu is answered at once (Down to Last Name, Enter): what is timed is the sort.
  double SortOnLastNameSeconds() {
    platform_->AttachScript(
        std::make_unique<Script>(ParseScript("key Down\nkey Enter\n", "bench")));
    RecordNumber top = 0;
    book_->OpenPhoneBook(top);
    Clock::time_point start = Clock::now();
    SortByField(*ws_);
    return SecondsSince(start);
  }

  static double GnuSortSeconds() {
    Clock::time_point start = Clock::now();
    Check(std::system("LC_ALL=C sort -f -s -o sorted.txt keys.txt") == 0, "GNU sort");
    return SecondsSince(start);
  }

  // As a careful program saves a whole file: written to a new file in one call, flushed,
  // renamed over the old one, and the directory flushed so that the new name stays.
  double DurableWriteSeconds() {
    Clock::time_point start = Clock::now();
    WritePeerFile();
    return SecondsSince(start);
  }

 private:
  void WritePeerFile() {
    int fd = ::open("peer.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0, "creating peer.tmp");
    Check(::write(fd, bookBytes_.data(), bookBytes_.size()) ==
              static_cast<ssize_t>(bookBytes_.size()),
          "writing peer.tmp");
    Check(::fsync(fd) == 0 && ::close(fd) == 0, "flushing peer.tmp");
    Check(::rename("peer.tmp", "peer.dat") == 0, "renaming peer.tmp");
    int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(dir >= 0 && ::fsync(dir) == 0 && ::close(dir) == 0, "flushing the directory");
  }

  // Constructed first: everything below works in it.
  testing::ScratchDirectory dir_;
  std::string bookBytes_;
  std::string keyLines_;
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

// The sort and its peer on the same keys in each iteration, taking turns at going first; the
// time is ours, the counters give the peer's parts, the peer's whole and ours divided by it.
void BM_SortVersusGnuSortAndWrite(benchmark::State& state) {
  SortBench bench(Names(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  double ours = 0, gnu = 0, write = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    bench.Reset();
    double mine = 0, theirs = 0, written = 0;
    auto peer = [&] {
      theirs = SortBench::GnuSortSeconds();
      written = bench.DurableWriteSeconds();
    };
    if (!oursFirst) peer();
    mine = bench.SortOnLastNameSeconds();
    if (oursFirst) peer();
    oursFirst = !oursFirst;
    state.SetIterationTime(mine);
    ours += mine;
    gnu += theirs;
    write += written;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["gnu_sort_ms"] = benchmark::Counter(1000 * gnu / n);
  state.counters["write_ms"] = benchmark::Counter(1000 * write / n);
  state.counters["peer_ms"] = benchmark::Counter(1000 * (gnu + write) / n);
  state.counters["ratio"] = benchmark::Counter(gnu + write > 0 ? ours / (gnu + write) : 0);
}
BENCHMARK(BM_SortVersusGnuSortAndWrite)
    ->ArgNames({"entries", "order"})
    ->ArgsProduct({{1000, 10000, 32767}, {kRandom, kReversed, kSorted}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bluefern
