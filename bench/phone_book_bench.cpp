// The phone book's whole-file changes on the largest book the list was ever meant to hold.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "store/phone_book.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;

constexpr RecordNumber kEntries = 32767;

// Runs in a fresh directory (under TMPDIR, so the disk being measured can be chosen) holding a
// phone book of kEntries distinct entries.
class BigPhoneBook {
 public:
  BigPhoneBook() {
    std::string pattern = (fs::temp_directory_path() / "bluefern_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw fs::filesystem_error("mkdtemp", {});
    dir_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    std::string bytes;
    bytes.reserve(std::size_t(kEntries) * kRecordBytes);
    for (RecordNumber i = 1; i <= kEntries; ++i) {
      PhoneRecord record = BlankRecord;
      AssignField(record.FirstName, "Entry " + std::to_string(i));
      AssignField(record.Phone, "555-" + std::to_string(i));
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

void BM_InsertBlankAtFirst(benchmark::State& state) {
  BigPhoneBook setup;
  Files files;
  PhoneBook book(files);
  RecordNumber top = 0;
  RecordNumber count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    book.OpenPhoneBook(top, count);
    state.ResumeTiming();
    book.InsertBlank(1, count);
    state.PauseTiming();
    book.EraseRecord(1, count + 1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertBlankAtFirst)->Unit(benchmark::kMillisecond);

void BM_EraseFirst(benchmark::State& state) {
  BigPhoneBook setup;
  Files files;
  PhoneBook book(files);
  RecordNumber top = 0;
  RecordNumber count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    book.OpenPhoneBook(top, count);
    state.ResumeTiming();
    book.EraseRecord(1, count);
    state.PauseTiming();
    book.OpenPhoneBook(top, count);
    book.InsertBlank(1, count);
    book.Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EraseFirst)->Unit(benchmark::kMillisecond);

void BM_OpenAndLoadLastPage(benchmark::State& state) {
  BigPhoneBook setup;
  Files files;
  PhoneBook book(files);
  RecordNumber top = 0;
  RecordNumber count = 0;
  RecordNumber pageCount = 0;
  for (auto _ : state) {
    book.OpenPhoneBook(top, count);
    book.LoadPage(top, count, pageCount);
    book.Close();
    benchmark::DoNotOptimize(pageCount);
  }
}
BENCHMARK(BM_OpenAndLoadLastPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bluefern
