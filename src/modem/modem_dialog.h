// The "Edit Modem Parms." dialog: the five modem settings shown in a box over the main
// screen, edited one field after another and saved to VMODEM.DAT on Tab=Save.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include "toolkit/field_cycle.h"
#include "toolkit/ui.h"

namespace bluefern {

// The dialog's buttons, in the column at its right. A click on Up or Dn shows it pressed
// once it is released, when the move is made.
inline constexpr CycleButtons kModemButtons = {
    {{440, 191, 520, 221}, kLightGreen, kGreen, kGreen, "Tab=Save", {449, 201}, 8},
    {{440, 130, 520, 160}, kLightRed, kRed, kRed, "Esc", {464, 141}, 10},
    {{440, 161, 480, 190}, kLightCyan, kCyan, kCyan, "Up", {452, 171}, 10},
    {{481, 161, 520, 190}, kLightCyan, kCyan, kCyan, "Dn", {492, 171}, 10},
    ArrowPress::kAfterRelease,
};

// Shows the settings (the defaults while VMODEM.DAT is missing), edits them with Up, Dn,
// Enter, Tab=Save and Esc, and on Tab=Save writes them to VMODEM.DAT; Esc writes nothing. A
// port or speed that the serial port cannot take is refused at Tab=Save with the reason on
// the dialog's status line, and that field is edited again.
// Pre: pointer hidden, files closed. Returns with the pointer hidden.
void EditModemParms(Ui& ui);

}  // namespace bluefern
