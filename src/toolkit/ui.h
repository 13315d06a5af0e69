// What every screen and dialog above the toolkit draws and waits with: the platform and its
// screen, the one field editor, and the main screen's clock that waiting loops keep current.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kToolkit);

#include "platform/display/framebuffer.h"
#include "platform/platform.h"
#include "toolkit/clock_ticker.h"
#include "toolkit/field_editor.h"

namespace bluefern {

struct Ui {
  Platform& platform;
  Framebuffer& fb;
  FieldEditor& editor;
  ClockDisplay& clock;
};

}  // namespace bluefern
