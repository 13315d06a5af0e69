// The phone book's whole-file changes on the largest book the list was ever meant to hold.
#include <benchmark/benchmark.h>

#include "platform/files.h"
#include "store/phone_book.h"
#include "test_support.h"

namespace bluefern {
namespace {

constexpr RecordNumber kEntries = 32767;

// Runs in a fresh directory (under TMPDIR, so the disk being measured can be chosen) holding a
// phone book of kEntries distinct entries.
class BigPhoneBook {
 public:
  BigPhoneBook() { testing::WritePhoneBook(kEntries); }

 private:
  testing::ScratchDirectory dir_;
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
