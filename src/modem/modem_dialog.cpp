#include "modem/modem_dialog.h"

#include "modem/modem_params.h"
#include "platform/palette.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

constexpr int kValueCol = 22;
constexpr int kLabelCol = 12;
constexpr int kHintCol = 30;

struct ModemField {
  std::string ModemParams::*value;
  const char* label;
  int row;
  const char* mask;
  int caseMode;  // 1: letters stored in upper case
};

const std::string kCommandMask(kModemCommandWidth, '#');

// In editing order, which is also the order of the lines in VMODEM.DAT.
const ModemField kModemFields[] = {
    {&ModemParams::CommPort, " CommPort:", 11, "2", 0},
    {&ModemParams::BaudRate, "Baud Rate:", 13, "9600", 0},
    {&ModemParams::DialPrefix, "   Prefix:", 15, kCommandMask.c_str(), 1},
    {&ModemParams::DialSuffix, "   Suffix:", 17, kCommandMask.c_str(), 1},
    {&ModemParams::ResetCommand, "    Reset:", 19, kCommandMask.c_str(), 1},
};
constexpr std::size_t kModemFieldCount = std::size(kModemFields);

void DrawModemDialog(Framebuffer& fb) {
  DrawPanel(fb, {70, 110, 540, 320}, kLightBlue, kDarkGrey, kBlue, kLightCyan, kBlack);
  DrawPanel(fb, {430, 120, 530, 231}, kLightGrey, kDarkGrey, kBlack, kBlue, kNoShadow);
  DrawButton(fb, kModemButtons.esc, false);
  DrawButton(fb, kModemButtons.save, false);
  Point at{160, 130};
  TextStepTall(fb, "Edit Modem Parms.", at, {10, 0}, kLightRed);
  for (const ModemField& field : kModemFields) {
    TextAtCell(fb, field.label, {field.row, kLabelCol}, kBlack, kBlue);
  }
  TextAtCell(fb, "(1 or 2)", {11, kHintCol}, kLightGrey, kBlue);
  TextAtCell(fb, "(300/1200/2400/9600)", {13, kHintCol}, kLightGrey, kBlue);
}

void ShowModemValues(Framebuffer& fb, const ModemParams& params) {
  for (const ModemField& field : kModemFields) {
    std::string text = params.*field.value;
    // The commands fill their 30-cell fields; port and speed are shown as they are.
    if (field.caseMode == 1) text.resize(kModemCommandWidth, ' ');
    TextAtCell(fb, text, {field.row, kValueCol}, kBlack, kLightGrey);
  }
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
  if (RunFieldCycle(ui, kModemButtons, fields) == CycleEnd::kCancelled) return;
  for (std::size_t i = 0; i < kModemFieldCount; ++i) params.*kModemFields[i].value = fields[i].text;
  SaveModemParams(ui.platform.FileSystem(), params);
}

}  // namespace bluefern
