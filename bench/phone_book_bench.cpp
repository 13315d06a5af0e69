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

// What every change pays for the entries' identities on top of the records: VEDIROZ.IDS read
// and checked against every record's hash at the change's first look (range 0), and written
// with both tables, flushed (range 1).
void BM_Identities(benchmark::State& state) {
  BigPhoneBook setup;
  Files files;
  {
    PhoneBook book(files);
    book.SaveIdentities();
  }
  const std::string bytes = testing::ReadText(kIdentitiesName);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      PhoneBook book(files);
      book.OpenAsItIs();
      benchmark::DoNotOptimize(book.Identities().ids.data());
      book.Close();
    } else {
      files.WriteWhole(kIdentitiesName, bytes, kIdentitiesScratchName);
    }
  }
  state.SetLabel(state.range(0) == 0 ? "read and checked" : "written");
}
BENCHMARK(BM_Identities)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
