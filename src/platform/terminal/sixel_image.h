// The screen's pixels as a sixel image of the terminal's own cell size. Written here rather
// than by chafa, which makes a sixel image a whole number of six-pixel bands high and so
// squeezes a run of rows into fewer pixels than its cells have, out of place by a few pixels.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/framebuffer.h"

namespace bluefern {

// The palette indices of a screen's pixels (640 to a row), of the text rows first to last (from 0), every cell scaled to
// cellWidth x cellHeight pixels by its nearest pixel: cell for cell in the terminal's cells.
std::vector<std::uint8_t> ScaledRows(const std::uint8_t* pixels, int first, int last,
                                     int cellWidth, int cellHeight);

// The pixels (palette indices, width x height, row-major) as a sixel image, DCS to ST, in the
// palette's colours. Pixels below the image's last row in its last band are left as the
// terminal shows them.
std::string SixelImage(const std::vector<std::uint8_t>& pixels, int width, int height);

}  // namespace bluefern
