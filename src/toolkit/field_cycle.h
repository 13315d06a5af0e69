// The field cycle that every form shares: the fields edited one after another with
// EditField, Up and Down (or Enter) moving between them with wrap-around, and four buttons,
// Save, Esc, Up and Dn, that a click works as well as their keys.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <functional>
#include <span>
#include <string>

#include "toolkit/button.h"
#include "toolkit/text.h"
#include "toolkit/ui.h"

namespace bluefern {

struct CycleField {
  std::string text;  // edited in place; comes back as long as the mask
  std::string mask;
  int caseMode = 0;
  Cell at;  // the field's first cell
};

struct CycleButtons {
  Button save, esc, up, down;
};

enum class CycleEnd { kSaved, kCancelled };

// Runs the cycle from the first field until Tab or Save (kSaved) or Esc (kCancelled). After
// each field is left, stored(i) is called with its index so the caller can keep the value at
// once. Pre: the form is drawn and the pointer hidden. Returns with the pointer hidden and
// the ending button shown pressed.
CycleEnd RunFieldCycle(Ui& ui, const CycleButtons& buttons, std::span<CycleField> fields,
                       const std::function<void(int)>& stored = nullptr);

}  // namespace bluefern
