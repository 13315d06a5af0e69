#include "main/dial_only.h"

#include "main/main_screen.h"
#include "modem/dial_number.h"
#include "platform/failure.h"
#include "platform/standard_output.h"
#include "toolkit/clock_ticker.h"
#include "toolkit/field_editor.h"
#include "toolkit/ui.h"

namespace bluefern {

int DialOnly(Platform& platform, std::string number, const std::optional<Region>& region) {
  MainScreen screen(platform);
  FieldEditor editor(platform, screen);
  Ui ui{platform, platform.Screen(), editor, screen};
  ClockTicker ticker(screen);
  int FailureFlag = 0;
  try {
    platform.MouseReset();
    platform.SetGraphicsMode();
    screen.DrawFrame();
    screen.DrawListPanel();
    screen.DrawButtons();
    screen.DrawDateLine();
    ticker.Refresh(platform);
    screen.DrawCommandButton(Command::kDial, true);
    DialNumber(ui, FailureFlag, number, region, "");  // no entry, so no Country
  } catch (const QuitRequested&) {
    // Closing the window or the end of a script while the line is held: the port was
    // closed on the way out.
  } catch (const PlatformFailure& failure) {
    platform.FileSystem().CloseAll();
    ErrorOutput() << "bluefern: " << failure.what() << "\n";
    return 1;
  }
  platform.FileSystem().CloseAll();
  return 0;
}

}  // namespace bluefern
