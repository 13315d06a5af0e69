// Screenshots of the framebuffer through the fixed palette: PNG or binary PPM by file name; or,
// for .ans, the screen as the terminal shows it (terminal_text.h).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>

#include "platform/display/framebuffer.h"

namespace bluefern {

bool IsScreenshotName(const std::string& path);
// Writes the screen to path (.png, .ppm or .ans); throws PlatformFailure when it cannot.
void WriteScreenshot(const Framebuffer& screen, const std::string& path);

}  // namespace bluefern
