// The phone book's whole-file changes on the largest book the list was ever meant to hold.
#include <benchmark/benchmark.h>

#include "platform/files/files.h"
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

// Times change on the freshly opened phone book of count entries; undo then puts the file back
// as it was, untimed, so that every round starts from the same phone book.
void TimeChange(benchmark::State& state, void (*change)(PhoneBook&), void (*undo)(PhoneBook&)) {
  BigPhoneBook setup;
  Files files;
  PhoneBook book(files);
  RecordNumber top = 0;
  for (auto _ : state) {
    state.PauseTiming();
    book.OpenPhoneBook(top);
    state.ResumeTiming();
    change(book);
    state.PauseTiming();
    undo(book);
    book.Close();
    state.ResumeTiming();
  }
}

void BM_InsertBlankAtFirst(benchmark::State& state) {
  TimeChange(
      state, [](PhoneBook& book) { book.InsertBlank(1); },
      [](PhoneBook& book) { book.EraseRecord(1); });
}
BENCHMARK(BM_InsertBlankAtFirst)->Unit(benchmark::kMillisecond);

void BM_EraseFirst(benchmark::State& state) {
  TimeChange(
      state, [](PhoneBook& book) { book.EraseRecord(1); },
      [](PhoneBook& book) {
        RecordNumber top = 0;
        book.OpenPhoneBook(top);
        book.InsertBlank(1);
      });
}
BENCHMARK(BM_EraseFirst)->Unit(benchmark::kMillisecond);

void BM_OpenAndLoadLastPage(benchmark::State& state) {
  BigPhoneBook setup;
  Files files;
  PhoneBook book(files);
  RecordNumber top = 0;
  RecordNumber pageCount = 0;
  for (auto _ : state) {
    book.OpenPhoneBook(top);
    book.LoadPage(top, pageCount);
    book.Close();
    benchmark::DoNotOptimize(pageCount);
  }
}
BENCHMARK(BM_OpenAndLoadLastPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bluefern
