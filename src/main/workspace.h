// What the main sequence and the commands of the main screen share: the drawing and waiting
// context, the main screen, the phone book with its page, the list and the failure flag.
// The Application owns every piece; commands reach them through this one object.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <optional>

#include "main/main_screen.h"
#include "main/paging.h"
#include "main/record_list.h"
#include "numbers/region.h"
#include "store/phone_book.h"
#include "toolkit/ui.h"

namespace bluefern {

struct Workspace {
  Ui& ui;
  MainScreen& screen;
  PhoneBook& book;
  RecordList& list;
  // 1 after the failure trap fired, 0 again once a dialing has opened its port.
  int& FailureFlag;
  const std::optional<Region>& region;  // where the user dials from, when known

  // Repaints the main screen after a dialog or form covered it.
  void RepaintMainScreen(const BrowseState& state) {
    screen.DrawListPanel();
    screen.DrawButtons();
    list.DrawList(state.SelRow, state.PageCount);
  }
  // Reopens the phone book on its last page with the bottom-of-file row selected.
  void ReopenPhoneBook(BrowseState& state) {
    book.OpenPhoneBook(state.TopRecord);
    book.LoadPage(state.TopRecord, state.PageCount);
    state.SelRow = state.PageCount + 1;
  }
};

}  // namespace bluefern
