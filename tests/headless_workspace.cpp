/*
 * Builds the pieces in the constructor body, the platform first, because each later one is made
 * from those before it and would otherwise dereference a null pointer.
 */
#include "headless_workspace.h"

#include "platform/clock.h"
#include "platform/display/device.h"

namespace bluefern::testing {

HeadlessWorkspace::HeadlessWorkspace() {
  // The clock starts at this fixed time, so results don't depend on the day of the run.
  platform_ = std::make_unique<Platform>(MakeHeadlessDevice(true),
                                         MakeVirtualClock(*ParseCivil("2024-03-05 21:41:07")));
  screen_ = std::make_unique<MainScreen>(*platform_);
  book_ = std::make_unique<PhoneBook>(platform_->FileSystem());
  list_ = std::make_unique<RecordList>(platform_->Screen(), *book_);
  editor_ = std::make_unique<FieldEditor>(*platform_, *screen_);
  ui_ = std::make_unique<Ui>(Ui{*platform_, platform_->Screen(), *editor_, *screen_});
  ws_ = std::make_unique<Workspace>(Workspace{*ui_, *screen_, *book_, *list_, FailureFlag, region_});
  platform_->SetGraphicsMode();
  platform_->MouseReset();
}

}  // namespace bluefern::testing
