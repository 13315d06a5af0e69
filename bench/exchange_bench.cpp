// Import into and export from a phone book of 32 767 entries, the most the original format
// counted; the import is one rewrite of the whole file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "exchange/exchange.h"
#include "exchange/sync.h"
#include "exchange/sync_state.h"
#include "numbers/region.h"
#include "test_support.h"

namespace bluefern {
namespace {

constexpr int kBookSize = 32767;

void BM_ImportHundredIntoFullBook(benchmark::State& state) {
  testing::ScratchDirectory dir;
  std::string csv = "FirstName,LastName,Phone,Comment\n";
  for (int i = 0; i < 100; ++i) {
    csv += "Imported" + std::to_string(i) + ",\"Person, " + std::to_string(i) + "\",555-01" +
           std::to_string(i) + ",a comment\n";
  }
  testing::WriteText("in.csv", csv);
  for (auto _ : state) {
    state.PauseTiming();
    testing::WritePhoneBook(kBookSize);
    state.ResumeTiming();
    Files files;
    PhoneBook book(files);
    ImportResult result = ImportFiles(files, book, {"in.csv"}, std::nullopt);
    benchmark::DoNotOptimize(result.added);
  }
}
BENCHMARK(BM_ImportHundredIntoFullBook)->Unit(benchmark::kMillisecond);

// 32 767 CSV rows into an empty phone book, from Germany: numbers that fit Phone as written
// (range 0: none read, as an import of short numbers always was), or that are too long for
// it and so are each read with the phone-number library and written shorter (range 1).
void BM_ImportNumbers(benchmark::State& state) {
  testing::ScratchDirectory dir;
  const bool longNumbers = state.range(0) == 1;
  std::string csv = "FirstName,Phone\n";
  for (int i = 0; i < kBookSize; ++i) {
    std::string line = std::to_string(1000000 + i);
    csv += "Person" + std::to_string(i) + "," + (longNumbers ? "+49 (0)30 " : "030 ") + line +
           "\n";
  }
  testing::WriteText("in.csv", csv);
  const std::optional<Region> germany = Region::FromCode("DE");
  for (auto _ : state) {
    state.PauseTiming();
    testing::WriteText(kPhoneBookName, "");
    state.ResumeTiming();
    Files files;
    PhoneBook book(files);
    ImportResult result = ImportFiles(files, book, {"in.csv"}, germany);
    benchmark::DoNotOptimize(result.added);
  }
  state.SetLabel(longNumbers ? "+49 (0)30 NNNNNNN, read" : "030 NNNNNNN, as written");
}
BENCHMARK(BM_ImportNumbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One card of 1 MB whose first line names QUOTED-PRINTABLE but has no colon, folded at
// every 64 bytes by soft line breaks: the shape that once took time growing with the square
// of its length.
void BM_ImportFoldedCard(benchmark::State& state) {
  testing::ScratchDirectory dir;
  std::string card =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Folded;Card\r\nNOTE;ENCODING=QUOTED-PRINTABLE";
  while (card.size() < (1u << 20)) card += "=\r\n" + std::string(63, 'q');
  card += "\r\nEND:VCARD\r\n";
  testing::WriteText("folded.vcf", card);
  for (auto _ : state) {
    state.PauseTiming();
    testing::WriteText(kPhoneBookName, "");
    state.ResumeTiming();
    Files files;
    PhoneBook book(files);
    ImportResult result = ImportFiles(files, book, {"folded.vcf"}, std::nullopt);
    benchmark::DoNotOptimize(result.added);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * card.size()));
}
BENCHMARK(BM_ImportFoldedCard)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state) {
  testing::ScratchDirectory dir;
  testing::WritePhoneBook(kBookSize);
  ExchangeFormat format = state.range(0) == 0 ? ExchangeFormat::kCsv : ExchangeFormat::kVCard;
  for (auto _ : state) {
    Files files;
    PhoneBook book(files);
    ExportResult result = ExportPhoneBook(files, book, format);
    benchmark::DoNotOptimize(result.text.data());
  }
  state.SetLabel(state.range(0) == 0 ? "CSV" : "vCard 4.0");
}
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

SyncResult SyncWith(const std::string& folder, SyncDirection direction) {
  Files files;
  PhoneBook book(files);
  SyncRequest request;
  request.folder = folder;
  request.direction = direction;
  return SyncFolder(files, book, request);
}

// The phone book written into an empty folder as one vCard file per entry: every file new.
void BM_ExportVdir(benchmark::State& state) {
  testing::ScratchDirectory dir;
  testing::WritePhoneBook(kBookSize);
  int round = 0;
  for (auto _ : state) {
    const std::string folder = "vdir" + std::to_string(++round) + "/";
    SyncResult result = SyncWith(folder, SyncDirection::kToFolder);
    benchmark::DoNotOptimize(result.written);
  }
  state.counters["files_per_second"] =
      benchmark::Counter(kBookSize, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExportVdir)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same folder read into an empty phone book that never synced with it, and for
// comparison the single vCard file of the same entries.
void BM_ImportVdir(benchmark::State& state) {
  testing::ScratchDirectory dir;
  testing::WritePhoneBook(kBookSize);
  {
    SyncWith("vdir/", SyncDirection::kToFolder);
    Files files;
    PhoneBook book(files);
    ExportResult all = ExportPhoneBook(files, book, ExchangeFormat::kVCard);
    testing::WriteText("all.vcf", all.text);
  }
  const bool vdir = state.range(0) == 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing::WriteText(kPhoneBookName, "");
    std::remove(kSyncStateName);
    std::remove(kIdentitiesName);
    state.ResumeTiming();
    if (vdir) {
      SyncResult result = SyncWith("vdir/", SyncDirection::kFromFolder);
      benchmark::DoNotOptimize(result.added);
    } else {
      Files files;
      PhoneBook book(files);
      ImportResult result = ImportFiles(files, book, {"all.vcf"}, std::nullopt);
      benchmark::DoNotOptimize(result.added);
    }
  }
  state.counters["files_per_second"] =
      benchmark::Counter(vdir ? kBookSize : 1, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(vdir ? "vdir" : "one vCard file");
}
BENCHMARK(BM_ImportVdir)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

// The phone book exported into a vdir of 32 767 cards of another program that hold every
// entry, with no sync before, as when the phone book was imported from a phone's address
// book by an earlier version: every card is read, made into its entries and paired with its
// entry by content, and nothing is written.
void BM_ExportVdirBesideOtherCards(benchmark::State& state) {
  testing::ScratchDirectory dir;
  testing::WritePhoneBook(kBookSize);
  SyncWith("vdir/", SyncDirection::kToFolder);
  Files files;
  const std::string ours = std::string("PRODID:") + kProdId;
  for (const std::string& name : files.ListDirectory("vdir")) {
    std::string text = files.ReadWhole("vdir/" + name);
    text.replace(text.find(ours), ours.size(), "PRODID:-//Phone//Contacts//EN");
    testing::WriteText("vdir/" + name, text);
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(kSyncStateName);
    state.ResumeTiming();
    SyncResult result = SyncWith("vdir/", SyncDirection::kToFolder);
    if (result.unchanged != static_cast<std::size_t>(kBookSize) || result.written != 0) {
      state.SkipWithError("the other program's cards do not hold every entry");
    }
  }
  state.counters["files_per_second"] =
      benchmark::Counter(kBookSize, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExportVdirBesideOtherCards)->Iterations(2)->Unit(benchmark::kMillisecond);

// --sync of 32 767 entries with the vdir of their 32 767 cards, synced before: nothing
// changed since (range 0), or 1 % changed (range 1: 164 entries changed in the phone book and
// 164 other cards rewritten by another program, each taken to the other side).
void BM_SyncVdir(benchmark::State& state) {
  testing::ScratchDirectory dir;
  testing::WritePhoneBook(kBookSize);
  SyncWith("vdir/", SyncDirection::kBoth);
  const bool changes = state.range(0) == 1;
  constexpr int kChanged = kBookSize / 100 / 2;
  Files files;
  std::vector<std::string> names = files.ListDirectory("vdir");
  std::vector<std::string> cards;
  std::vector<bool> rewritten;  // the cards of the last entries, which the phone book keeps
  std::vector<bool> ofChanged;  // the cards of the entries changed in the phone book
  for (const std::string& name : names) {
    cards.push_back(files.ReadWhole("vdir/" + name));
    const std::size_t at = cards.back().find("\r\nFN:First") + 10;
    const int n = std::stoi(cards.back().substr(at));
    rewritten.push_back(n > kBookSize - kChanged);
    ofChanged.push_back(n <= kChanged);
  }
  const std::vector<std::uint8_t> book = testing::ReadBytes(kPhoneBookName);
  const std::vector<std::uint8_t> ids = testing::ReadBytes(kIdentitiesName);
  const std::vector<std::uint8_t> synced = testing::ReadBytes(kSyncStateName);
  for (auto _ : state) {
    state.PauseTiming();
    testing::WriteText(kPhoneBookName, std::string(book.begin(), book.end()));
    testing::WriteText(kIdentitiesName, std::string(ids.begin(), ids.end()));
    testing::WriteText(kSyncStateName, std::string(synced.begin(), synced.end()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (changes && rewritten[i]) {
        std::string text = cards[i];
        text.insert(text.find("END:VCARD"), "EMAIL:changed@example.org\r\n");
        testing::WriteText("vdir/" + names[i], text);
      } else if (changes && ofChanged[i]) {
        testing::WriteText("vdir/" + names[i], cards[i]);
      }
    }
    if (changes) {
      Files writer;
      PhoneBook phoneBook(writer);
      phoneBook.OpenAsItIs();
      for (int n = 1; n <= kChanged; ++n) {
        PhoneRecord record = testing::NumberedEntry(n);
        AssignField(record.Comment, "changed here");
        phoneBook.WriteRecord(n, record);
      }
      phoneBook.Close();
    }
    ::sync();  // the setup's writes are not the sync's to flush
    state.ResumeTiming();
    SyncResult result = SyncWith("vdir/", SyncDirection::kBoth);
    const std::size_t moved = static_cast<std::size_t>(result.updated) + result.rewritten;
    if (moved != (changes ? 2u * kChanged : 0u)) state.SkipWithError("not every change moved");
  }
  state.counters["cards_per_second"] =
      benchmark::Counter(kBookSize, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(changes ? "1 % changed" : "nothing changed");
}
BENCHMARK(BM_SyncVdir)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bluefern
