#include "modem/modem_dialog.h"

#include <array>
#include <cctype>
#include <optional>

#include "modem/modem_params.h"
#include "platform/display/palette.h"
#include "platform/display/pointer_guard.h"
#include "toolkit/field_rules.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

constexpr int kValueCol = 22;
constexpr int kLabelCol = 12;
constexpr int kHintCol = 30;
// The status line under the fields, as wide as the box's face allows from the labels on.
constexpr int kStatusRow = 20;
constexpr std::size_t kStatusWidth = 55;

struct ModemField {
  std::string ModemParams::*value;
  const char* label;
  int row;
  std::string mask;
  int caseMode;  // 1: letters stored in upper case
};

// In editing order, which is also the order of the lines in VMODEM.DAT. The speed field is as
// wide as the fastest speed the ports offer; its digit cells take digits only, as the port
// cell takes 0 to 2. The commands take printable ASCII: what reaches the modem.
const ModemField kModemFields[] = {
    {&ModemParams::CommPort, " CommPort:", 11, "2", 0},
    {&ModemParams::BaudRate, "Baud Rate:", 13, std::string(SpeedDigits(), '9'), 0},
    {&ModemParams::DialPrefix, "   Prefix:", 15, std::string(kModemCommandWidth, '#'), 1},
    {&ModemParams::DialSuffix, "   Suffix:", 17, std::string(kModemCommandWidth, '#'), 1},
    {&ModemParams::ResetCommand, "    Reset:", 19, std::string(kModemCommandWidth, '#'), 1},
};
constexpr std::size_t kModemFieldCount = std::size(kModemFields);

void DrawModemDialog(Framebuffer& fb) {
  // A text row taller than the button column needs, for the status line.
  DrawPanel(fb, {70, 110, 540, 336}, kLightBlue, kDarkGrey, kBlue, kLightCyan, kBlack);
  DrawPanel(fb, {430, 120, 530, 231}, kLightGrey, kDarkGrey, kBlack, kBlue, kNoShadow);
  DrawButton(fb, kModemButtons.esc, false);
  DrawButton(fb, kModemButtons.save, false);
  Point at{160, 130};
  TextStepTall(fb, "Edit Modem Parms.", at, {10, 0}, kLightRed);
  for (const ModemField& field : kModemFields) {
    TextAtCell(fb, field.label, {field.row, kLabelCol}, kBlack, kBlue);
  }
  TextAtCell(fb, "(1 or 2)", {11, kHintCol}, kLightGrey, kBlue);
  TextAtCell(fb, "(300/1200/9600/115200)", {13, kHintCol}, kLightGrey, kBlue);
}

void ShowModemValues(Framebuffer& fb, const ModemParams& params) {
  for (const ModemField& field : kModemFields) {
    std::string text = params.*field.value;
    // Each value fills its field, as the field editor draws it.
    text.resize(field.mask.size(), ' ');
    TextAtCell(fb, text, {field.row, kValueCol}, kBlack, kLightGrey);
  }
}

// Says on the status line why the values were not saved; an empty text clears it.
void ShowStatus(Ui& ui, std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  text.resize(kStatusWidth, ' ');
  PointerHidden hidden(ui.platform);
  TextAtCell(ui.fb, text, {kStatusRow, kLabelCol}, kYellow, kBlue);
}

}  // namespace

void EditModemParms(Ui& ui) {
  DrawModemDialog(ui.fb);
  ModemParams params;
  LoadModemParams(ui.platform.FileSystem(), params);
  ShowModemValues(ui.fb, params);

  std::array<CycleField, kModemFieldCount> fields;
  for (std::size_t i = 0; i < kModemFieldCount; ++i) {
    const ModemField& field = kModemFields[i];
    fields[i] = {params.*field.value, field.mask, field.caseMode, {field.row, kValueCol}};
  }
  auto edited = [&] {
    ModemParams values = params;
    for (std::size_t i = 0; i < kModemFieldCount; ++i) {
      values.*kModemFields[i].value = TrimBlanks(fields[i].text);
    }
    return values;
  };
  // A port or speed the serial port cannot take is not saved: the dialog says why and goes
  // back to that field.
  CycleHooks hooks;
  hooks.refuseSave = [&]() -> std::optional<int> {
    LineCheck check = CheckLine(edited());
    if (check.settings) return std::nullopt;
    ShowStatus(ui, check.problem + "; " + check.advice);
    for (std::size_t i = 0; i < kModemFieldCount; ++i) {
      if (kModemFields[i].value == check.wrong) return static_cast<int>(i);
    }
    return 0;
  };
  if (RunFieldCycle(ui, kModemButtons, fields, hooks) == CycleEnd::kCancelled) return;
  SaveModemParams(ui.platform.FileSystem(), edited());
}

}  // namespace bluefern
