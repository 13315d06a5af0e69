/*
 * Draws the query's two opening dialogs and turns the button index that ChooseButton returns into
 * a result. The order of the buttons carries the meaning, so kChosen, kEscChoice and kYes must
 * change together with their button tables. Both waits share the ticker held in the query session.
 * Test labels are printed only after a Yes and a successful ready test.
 */
#include "reports/query_dialogs.h"

#include "platform/display/palette.h"
#include "reports/printed_forms.h"
#include "reports/printer_output.h"
#include "toolkit/choice_wait.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

const DialogButton kDestinations[] = {
    {{{120, 265, 210, 300}, kWhite, kLightGrey, kBlue, "Screen", {138, 277}, 9, Point{138, 285}},
     "S"},
    {{{211, 265, 300, 300}, kWhite, kLightGrey, kBlue, "Printer", {225, 277}, 9, Point{225, 285}},
     "P"},
    {{{301, 265, 391, 300}, kWhite, kLightGrey, kBlue, "Labels", {319, 277}, 9, Point{319, 285}},
     "L"},
    {{{392, 265, 445, 300}, kLightRed, kRed, kBlack, "Esc", {405, 278}, 9}, kEscKey},
};
// Parallel to the first three buttons of kDestinations, so index 1 (Printer) gives kPrinter.
constexpr Destination kChosen[] = {Destination::kScreen, Destination::kPrinter,
                                   Destination::kLabels};
constexpr int kEscChoice = 3;

const DialogButton kTestLabelAnswers[] = {
    {{{360, 240, 445, 270}, kLightGreen, kGreen, kBlack, "Yes", {390, 250}, 10, Point{390, 258}},
     "Y"},
    {{{360, 271, 445, 300}, kLightCyan, kCyan, kBlack, "No", {395, 281}, 10, Point{395, 289}}, "N"},
};
constexpr int kYes = 0;

void DrawDialogFrame(Framebuffer& fb) {
  DrawPanel(fb, {100, 220, 465, 320}, kLightRed, kDarkGrey, kBrown, kYellow, kBlack);
}

}  // namespace

std::optional<Destination> AskDestination(QuerySession& query) {
  Framebuffer& fb = query.ui.fb;
  DrawDialogFrame(fb);
  TextAt(fb, "Send This Query To ?", {210, 233}, kWhite, kBrown);
  DrawPanel(fb, {110, 255, 455, 310}, kLightGrey, kDarkGrey, kBlack, kRed, kNoShadow);
  int chosen = ChooseButton(query.ui.platform, kDestinations, PressRule::kWaitedOut, &query.ticker);
  // Esc has index 3, one past the end of kChosen, so it must leave before the lookup.
  if (chosen == kEscChoice) return std::nullopt;
  return kChosen[chosen];
}

void OfferTestLabels(QuerySession& query) {
  Framebuffer& fb = query.ui.fb;
  for (;;) {
    // Each Yes comes back here, printed or not, so the whole dialog is drawn again before the next
    // question.
    DrawDialogFrame(fb);
    TextAt(fb, "Print Test Labels ?", {140, 260}, kWhite, kBrown);
    DrawPanel(fb, {350, 230, 455, 310}, kLightGrey, kDarkGrey, kBlack, kRed, kNoShadow);
    int answer =
        ChooseButton(query.ui.platform, kTestLabelAnswers, PressRule::kWaitedOut, &query.ticker);
    if (answer != kYes) return;
    LinePrinter& printer = query.ui.platform.Printer();
    // Ready is -1, not 1 or true; on 0 the loop simply asks again.
    if (PrinterReady(printer, kFirstPrinter) == -1) {
      PrintLines(printer, TestLabelLines());
      PrintLines(printer, TestLabelLines());
    }
  }
}

}  // namespace bluefern
