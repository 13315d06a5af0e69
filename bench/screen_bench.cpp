// Drawing the main screen in memory, headless: everything a dialog's caller repaints, and the
// smallest change a user makes, one row's move of the selection bar.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "main/main_screen.h"
#include "main/paging.h"
#include "main/record_list.h"
#include "platform/clock.h"
#include "platform/display/device.h"
#include "platform/platform.h"
#include "platform/display/terminal_cells.h"
#include "store/phone_book.h"
#include "test_support.h"

namespace bluefern {
namespace {

// The main screen on the last page of a 32 767-entry phone book, as the program shows it
// after start-up, with the selection in the middle of the page so that moves do not scroll.
class DrawnMainScreen {
 public:
  DrawnMainScreen()
      : platform_(MakeHeadlessDevice(true), MakeVirtualClock(0)),
        screen_(platform_),
        book_(platform_.FileSystem()),
        list_(platform_.Screen(), book_) {
    testing::WritePhoneBook(32767);
    platform_.SetGraphicsMode();
    book_.OpenPhoneBook(state.TopRecord);
    book_.LoadPage(state.TopRecord, state.PageCount);
    state.SelRow = 8;
    Repaint();
  }
  ~DrawnMainScreen() { book_.Close(); }

  void Repaint() {
    screen_.DrawFrame();
    screen_.DrawDateLine();
    screen_.DrawListPanel();
    screen_.DrawButtons();
    list_.DrawList(state.SelRow, state.PageCount);
  }
  RecordList& List() { return list_; }
  const Framebuffer& Screen() { return platform_.Screen(); }

  BrowseState state;

 private:
  testing::ScratchDirectory dir_;
  Platform platform_;
  MainScreen screen_;
  PhoneBook book_;
  RecordList list_;
};

void FullRepaint(benchmark::State& state) {
  DrawnMainScreen main;
  for (auto _ : state) {
    main.Repaint();
    benchmark::DoNotOptimize(main.Screen().Data());
  }
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMicrosecond);

// Up and Down in turn, each one row within the page.
void OneRowMove(benchmark::State& state) {
  DrawnMainScreen main;
  bool up = true;
  for (auto _ : state) {
    if (up) {
      main.List().MoveUp(main.state);
    } else {
      main.List().MoveDown(main.state);
    }
    up = !up;
    benchmark::DoNotOptimize(main.Screen().Data());
  }
  if (main.state.SelRow < 7 || main.state.SelRow > 8) state.SkipWithError("the list scrolled");
}
BENCHMARK(OneRowMove)->Unit(benchmark::kMicrosecond);

// The main screen as the terminal's 80 x 30 cells, whole and one cell row of it (what a
// change confined to a row costs).
void TerminalCellsWhole(benchmark::State& state) {
  DrawnMainScreen main;
  CellScreen cells{};
  for (auto _ : state) {
    ConvertCellRows(main.Screen(), 0, kTextRows - 1, cells);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(TerminalCellsWhole)->Unit(benchmark::kMicrosecond);

void TerminalCellsOneRow(benchmark::State& state) {
  DrawnMainScreen main;
  CellScreen cells{};
  for (auto _ : state) {
    ConvertCellRows(main.Screen(), 10, 10, cells);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(TerminalCellsOneRow)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bluefern
