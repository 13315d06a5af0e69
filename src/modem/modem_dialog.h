// The "Edit Modem Parms." dialog: the five modem settings shown in a box over the main
// screen, edited one field after another and saved to VMODEM.DAT on Tab=Save.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include "toolkit/field_cycle.h"
#include "toolkit/ui.h"

namespace bluefern {

// The dialog's buttons, in the column at its right.
inline constexpr CycleButtons kModemButtons = {
    {{440, 191, 520, 221}, kLightGreen, kGreen, kGreen, "Tab=Save", {449, 201}, 8},
    {{440, 130, 520, 160}, kLightRed, kRed, kRed, "Esc", {464, 141}, 10},
    {{440, 161, 480, 190}, kLightCyan, kCyan, kCyan, "Up", {452, 171}, 10},
    {{481, 161, 520, 190}, kLightCyan, kCyan, kCyan, "Dn", {492, 171}, 10},
};

// Shows the settings (the defaults while VMODEM.DAT is missing), edits them with Up, Dn,
// Enter, Tab=Save and Esc, and on Tab=Save writes them to VMODEM.DAT; Esc writes nothing.
// Pre: pointer hidden, files closed. Returns with the pointer hidden.
void EditModemParms(Ui& ui);

}  // namespace bluefern
