// The screen's exact pixels in a terminal that shows images: the kitty graphics protocol or
// sixel, whichever the terminal says it has when asked, encoded by chafa. Only the text rows
// whose pixels changed are sent again, each run of them as one image at its row.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <memory>
#include <string_view>

#include "platform/display/framebuffer.h"

namespace bluefern {

enum class PixelProtocol { kNone, kKitty, kSixel };

// What the terminal's answers to the two questions AskPixelProtocol sends say: kitty when it
// acknowledged the kitty graphics query, else sixel when its primary device attributes name
// sixel graphics (attribute 4), else none.
PixelProtocol ReadPixelAnswers(std::string_view answers);

// Asks the terminal on inFd/outFd (a kitty graphics query, then for its primary device
// attributes, which every terminal answers) and reads its answers for up to timeoutMs. The
// terminal must be in a mode without echo and line editing.
PixelProtocol AskPixelProtocol(int inFd, int outFd, int timeoutMs);

class PixelWriter {
 public:
  virtual ~PixelWriter() = default;
  // Sends the rows of 16 pixels that changed since the last call (every row when whole) to
  // the terminal, each run as one image placed at its text row.
  virtual void Send(const Framebuffer& screen, bool whole) = 0;
};

// A writer for the protocol the terminal has; null when it shows no pixels.
std::unique_ptr<PixelWriter> MakePixelWriter(int outFd, PixelProtocol protocol);

}  // namespace bluefern
