#include "main/sort_command.h"

#include <string>
#include <vector>

#include "platform/display/keys.h"
#include "platform/display/palette.h"
#include "platform/display/pointer_guard.h"
#include "store/held_book.h"
#include "store/sort_order.h"
#include "toolkit/button.h"
#include "toolkit/choice_wait.h"
#include "toolkit/panel.h"
#include "toolkit/pick_list.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

// Item k picks field k.
const std::vector<std::string> kFieldItems = {
    "First Name  ", "Last Name   ", "Address #1  ", "Address #2  ", "City        ",
    "State       ", "Zip Code    ", "Phone       ", "Country     ", "Comment     "};

const Button kEscButton = {{470, 270, 520, 300}, kLightRed, kRed, kBlack, "Esc", {481, 281}, 10};

// What the user may do while the sort runs: Esc, by key or on the panel's button, asks it to
// stop after the running pass.
bool StopAsked(Platform& platform) {
  platform.JobPoll();
  bool stop = platform.PollKey() == std::string(1, kKeyEsc);
  if (platform.PointerPresent()) {
    PointerReading pointer = platform.MouseState();
    if (pointer.LeftAlone() && kEscButton.rect.Contains(pointer.at)) stop = true;
  }
  return stop;
}

// The phone book first, so that a failure to close it is reported rather than passed over,
// then every other file.
void CloseAllFiles(Workspace& ws) {
  ws.book.Close();
  ws.ui.platform.CloseAllFiles();
}

}  // namespace

void SortByField(Workspace& ws) {
  Platform& platform = ws.ui.platform;
  Framebuffer& fb = ws.ui.fb;
  CloseAllFiles(ws);

  int choice = static_cast<int>(kFieldItems.size());
  std::string picked;
  int status = 0;
  PickList(platform, ws.ui.clock, kFieldItems, "Select Field", choice, picked, status, 10, 30, 20);
  if (status == 0) return;
  const int field = choice;

  DrawPanel(fb, {80, 250, 540, 320}, kLightRed, kDarkGrey, kBrown, kYellow, kBlack);
  DrawPanel(fb, {460, 260, 530, 310}, kLightGrey, kDarkGrey, kBlack, kRed, kNoShadow);
  DrawButton(fb, kEscButton, false);

  const RecordNumber n = ws.book.OpenAsItIs();
  const HeldBook held(ws.book, n);
  TextAt(fb, "Sorting Database... Please Wait !!", {130, 265}, kWhite, kBrown);
  TextAt(fb, "Number To Sort:", {100, 290}, kBlack, kBrown);
  TextAt(fb, " " + std::to_string(n), {218, 290}, kYellow, kBrown);
  PointerShown waiting(platform);

  // The result after every pass is known beforehand, so the passes only count on the panel
  // and give the user the chance to stop after each one.
  RecordOrder sorted = SortedOrder(held.Records(), field);
  const std::int64_t passes = PassCount(sorted);
  std::int64_t ran = 0;
  std::string shown;
  for (bool stop = false; !stop && ran < passes;) {
    ++ran;
    PointerHidden hidden(platform);
    if (ran == 1) TextAt(fb, "Number Sorted:", {290, 290}, kBlack, kBrown);
    // Only the cells that changed: the same pixels as drawing the label and the whole number
    // again, at a fraction of the cost over thousands of passes.
    std::string text = " " + std::to_string(ran);
    std::size_t same = 0;
    while (same < shown.size() && same < text.size() && shown[same] == text[same]) ++same;
    TextAt(fb, std::string_view(text).substr(same),
           {400 + kCellWidth * static_cast<int>(same), 290}, kYellow, kBrown);
    shown = std::move(text);
    hidden.End();
    // With fewer than two entries nothing is compared, and nothing is polled.
    if (n >= 2) stop = StopAsked(platform);
  }

  if (n >= 2) {
    held.WriteInOrder(ws.book, ran < passes ? OrderAfterPasses(sorted, ran) : std::move(sorted));
  }
  CloseAllFiles(ws);
  waiting.End();
  DrawButton(fb, kEscButton, true);
  WaitForRelease(platform);
}

}  // namespace bluefern
