// The field cycle that every form shares: the fields edited one after another with
// EditField, Up and Down (or Enter) moving between them with wrap-around, and four buttons,
// Save, Esc, Up and Dn, that a click works as well as their keys.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include <functional>
#include <optional>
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

// When a click on Up or Dn shows that button pressed: at once, while it is still held, as
// Tab=Save and Esc always are; or only after the release, as the key's move is shown.
enum class ArrowPress { kAtPress, kAfterRelease };

struct CycleButtons {
  Button save, esc, up, down;
  ArrowPress arrowPress = ArrowPress::kAtPress;
};

enum class CycleEnd { kSaved, kCancelled };

// What the caller may add to the cycle.
struct CycleHooks {
  // Called with a field's index as soon as it is left, so the caller can keep the value.
  std::function<void(int)> stored;
  // Called at Tab or Tab=Save: the index of the field to edit again when the values cannot
  // be saved (the hook has told the user why), nothing to save.
  std::function<std::optional<int>()> refuseSave;
};

// Runs the cycle from the first field until Tab or Save (kSaved) or Esc (kCancelled). Pre:
// the form is drawn and the pointer hidden. Returns with the pointer hidden and the ending
// button shown pressed.
CycleEnd RunFieldCycle(Ui& ui, const CycleButtons& buttons, std::span<CycleField> fields,
                       const CycleHooks& hooks = {});

}  // namespace bluefern
