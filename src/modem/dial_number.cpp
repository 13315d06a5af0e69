#include "modem/dial_number.h"

#include "modem/modem_params.h"
#include "numbers/country.h"
#include "numbers/dial_digits.h"
#include "platform/display/palette.h"
#include "platform/display/pointer_guard.h"
#include "platform/failure.h"
#include "platform/standard_output.h"
#include "toolkit/button.h"
#include "toolkit/choice_wait.h"
#include "toolkit/field_rules.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kDelete = 127;

constexpr std::string_view kCloseLabel = "Press <ANY-KEY> to Close Comm Port.";
constexpr Button kCloseButton = {{90, 270, 520, 300}, kWhite,     kLightGrey, kBlack,
                                 kCloseLabel,         {145, 281}, 9};

// The number as stored; under it, when they differ, the digits the modem is given for it.
void DrawDialingBox(Framebuffer& fb, const std::string& number, const std::string& digits) {
  DrawPanel(fb, {70, 190, 540, 320}, kLightRed, kDarkGrey, kBrown, kBlack, kBlack);
  DrawPanel(fb, {80, 260, kDialingWellRight, 310}, kLightGrey, kDarkGrey, kBlack, kBlue, kNoShadow);
  DrawButton(fb, kCloseButton, false);
  Point at{170, 210};
  TextStepTall(fb, "Dialing:", at, {10, 0}, kDarkGrey);
  at = {kDialedNumberX, 210};
  TextStepTall(fb, number, at, {kDialedNumberStep, 0}, kBlack);
  if (digits == number) return;
  at = {170, 234};
  TextStepTall(fb, "Sent:", at, {10, 0}, kDarkGrey);
  at = {kDialedNumberX, 234};
  TextStepTall(fb, digits, at, {kDialedNumberStep, 0}, kBlack);
}

// Until a key (dropped) or any pointer button is down.
void WaitForKeyOrButton(Platform& platform) {
  for (;;) {
    bool key = !platform.PollKey().empty();
    bool button = platform.MouseState().buttons != 0;
    if (key || button) return;
    platform.Idle();
  }
}

// The bytes that go to the modem: all but the control bytes, so that neither the phone book
// nor VMODEM.DAT can end a command early and slip in one of its own.
std::string Sendable(const std::string& text) {
  std::string sent;
  for (char c : text) {
    auto code = static_cast<unsigned char>(c);
    if (code >= 32 && c != kDelete) sent += c;
  }
  return sent;
}

// A number's bytes for the dial command: a ";" would end the dialing there and have the modem
// take the rest of the number as commands, so only the suffix may give one.
std::string SendableNumber(const std::string& number) {
  std::string sent = Sendable(number);
  std::erase(sent, ';');
  return sent;
}

// The line VMODEM.DAT asks for; a port or speed the ports cannot take fails here, naming the
// file and where to set it right, before anything is opened.
LineSettings DialLine(const ModemParams& params) {
  LineCheck check = CheckLine(params);
  if (!check.settings) {
    throw PlatformFailure(std::string(kModemParamsName) + ": " + check.problem +
                          "; set it with Parms (" + check.advice + ")");
  }
  return *check.settings;
}

}  // namespace

void DialNumber(Ui& ui, int& FailureFlag, std::string& number, const std::optional<Region>& from,
                std::string_view country) {
  Platform& platform = ui.platform;
  // The cells of Phone never typed in hold NULs: the number ends before them.
  number.erase(number.find_last_not_of(std::string_view(" \0", 2)) + 1);
  number = TrimBlanks(number);
  std::string digits = SendableNumber(DialDigits(number, from, RegionOfCountryField(country)));
  DrawDialingBox(ui.fb, number, digits);
  ModemParams params;
  LoadModemParams(platform.FileSystem(), params);
  PointerShown shown(platform);
  FailureFlag = 0;
  std::unique_ptr<SerialLine> line = platform.Serial().Open(DialLine(params));
  line->Write(Sendable(params.DialPrefix) + digits + Sendable(params.DialSuffix) + kCarriageReturn);
  try {
    WaitForKeyOrButton(platform);
    WaitForRelease(platform);
  } catch (const QuitRequested&) {
    // The program is closing (window closed, a stop signal): hang up rather than leave the
    // line held. A port failing now must not turn the quit into a restart.
    try {
      line->Write(Sendable(params.ResetCommand) + kCarriageReturn);
      line->Close();
    } catch (const PlatformFailure& failure) {
      ErrorOutput() << "bluefern: " << failure.what() << " (while hanging up to quit)\n";
    }
    throw;
  }
  line->Write(Sendable(params.ResetCommand) + kCarriageReturn);
  line->Close();
  shown.End();
  DrawButton(ui.fb, kCloseButton, true);
}

}  // namespace bluefern
