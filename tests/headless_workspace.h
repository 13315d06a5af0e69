// The pieces of the main screen that a command works with, on the headless backend with a
// virtual clock, for tests and benchmarks that call a command directly (as the command loop
// does) instead of running the whole program.
#pragma once

#include <memory>
#include <optional>

#include "main/main_screen.h"
#include "main/record_list.h"
#include "main/workspace.h"
#include "numbers/region.h"
#include "platform/platform.h"
#include "store/phone_book.h"
#include "toolkit/field_editor.h"
#include "toolkit/ui.h"

namespace bluefern::testing {

class HeadlessWorkspace {
 public:
  HeadlessWorkspace();

  Platform& platform() { return *platform_; }
  PhoneBook& book() { return *book_; }
  Workspace& ws() { return *ws_; }

 private:
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<MainScreen> screen_;
  std::unique_ptr<PhoneBook> book_;
  std::unique_ptr<RecordList> list_;
  std::unique_ptr<FieldEditor> editor_;
  std::unique_ptr<Ui> ui_;
  int FailureFlag = 0;
  std::unique_ptr<Workspace> ws_;
  std::optional<Region> region_;  // none: numbers are dialed as stored
};

}  // namespace bluefern::testing
