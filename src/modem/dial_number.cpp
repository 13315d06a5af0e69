#include "modem/dial_number.h"

#include <vector>

#include "modem/modem_command.h"
#include "modem/modem_params.h"
#include "modem/modem_settings.h"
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

constexpr std::string_view kCloseLabel = "Press <ANY-KEY> to Close Comm Port.";
constexpr Button kCloseButton = {{90, 270, 520, 300}, kWhite,     kLightGrey, kBlack,
                                 kCloseLabel,         {145, 281}, 9};

// The small lines of the box: from x = 84, 8 pixels a glyph, up to the well's edge.
constexpr int kNoteX = 84;
constexpr std::size_t kNoteCharacters = (kDialingWellRight - kNoteX) / kCellWidth;

// text in lines of the box's width, broken after a blank where it can be.
std::vector<std::string> NoteLines(const std::string& text, std::size_t count) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty() && lines.size() < count) {
    std::size_t take = rest.size();
    if (take > kNoteCharacters) {
      std::size_t blank = rest.substr(0, kNoteCharacters + 1).rfind(' ');
      take = blank == std::string_view::npos || lines.size() + 1 == count ? kNoteCharacters : blank;
    }
    lines.emplace_back(rest.substr(0, take));
    rest = rest.substr(take);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return lines;
}

void DrawNote(Framebuffer& fb, const std::string& line, int y) {
  Point at{kNoteX, y};
  TextStep(fb, line, at, {kCellWidth, 0}, kBlack);
}

// The number as stored; under it, when they differ, the digits the modem is given for it, and
// a line saying why where it was given the number as written; or, where nothing is dialed,
// why not.
void DrawDialingBox(Framebuffer& fb, const std::string& number, const DialedNumber& dialed) {
  DrawPanel(fb, {70, 190, 540, 320}, kLightRed, kDarkGrey, kBrown, kBlack, kBlack);
  DrawPanel(fb, {80, 260, kDialingWellRight, 310}, kLightGrey, kDarkGrey, kBlack, kBlue, kNoShadow);
  DrawButton(fb, kCloseButton, false);
  Point at{170, 210};
  TextStepTall(fb, "Dialing:", at, {10, 0}, kDarkGrey);
  at = {kDialedNumberX, 210};
  TextStepTall(fb, number, at, {kDialedNumberStep, 0}, kBlack);
  if (dialed.how == DialedNumber::How::kRefused) {
    std::vector<std::string> lines = NoteLines("Not dialed: " + dialed.note, 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      DrawNote(fb, lines[i], 236 + 12 * static_cast<int>(i));
    }
    return;
  }
  if (dialed.digits != number) {
    at = {170, 234};
    TextStepTall(fb, "Sent:", at, {10, 0}, kDarkGrey);
    at = {kDialedNumberX, 234};
    TextStepTall(fb, dialed.digits, at, {kDialedNumberStep, 0}, kBlack);
  }
  if (dialed.how == DialedNumber::How::kAsWritten && !dialed.note.empty()) {
    DrawNote(fb, NoteLines("As written: " + dialed.note, 1).front(), 251);
  }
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
  DialContext context{from, RegionOfCountryField(country), "",
                      LoadModemSettings(platform.FileSystem()).InternationalPrefix};
  if (!context.country) {
    context.unknownCountry = TrimBlanks(country.substr(0, country.find('\0')));
  }
  DialedNumber dialed = DialDigits(Sendable(number), context);
  dialed.digits = SendableNumber(dialed.digits);
  DrawDialingBox(ui.fb, number, dialed);
  FailureFlag = 0;
  if (dialed.how == DialedNumber::How::kRefused) {
    // Nothing reaches the modem: a dial command without a number would take the line off
    // hook, and one with a + or garbage would reach somebody else.
    PointerShown shown(platform);
    WaitForKeyOrButton(platform);
    WaitForRelease(platform);
    shown.End();
    DrawButton(ui.fb, kCloseButton, true);
    return;
  }
  const std::string& digits = dialed.digits;
  ModemParams params;
  LoadModemParams(platform.FileSystem(), params);
  PointerShown shown(platform);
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
