// The part of the machine that differs between the SDL window, the terminal and the headless
// backend:
// showing frames, raw keyboard and pointer input, and giving the processor back while the
// program waits. Everything else (framebuffer, clock, files, scripted input) is shared.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <memory>
#include <string>

#include "platform/display/framebuffer.h"
#include "platform/display/geometry.h"

namespace bluefern {

// The bits of PointerReading::buttons.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

struct PointerReading {
  Point at;         // on the screen, in screen pixels whatever the window size
  int buttons = 0;  // kLeftButton | kRightButton | kMiddleButton as held

  // The left button held and no other: the one press that picks a zone.
  bool LeftAlone() const { return buttons == kLeftButton; }
};

class Device {
 public:
  virtual ~Device() = default;

  // Shows the framebuffer if a new frame is due; called at wait points with the current
  // pixels. A device that shows a frame takes the screen's changed rows (TakeChangedRows)
  // as it copies them out, and nothing else of it changes; one that skips a frame, to keep
  // at most one per display refresh, leaves them for the next call.
  virtual void Present(Framebuffer& screen) = 0;

  // The next key typed, as a key string ("" none, one byte, or NUL + scan code). Never waits.
  virtual std::string NextKey() = 0;

  virtual bool HasPointer() const = 0;
  virtual PointerReading Pointer() = 0;
  // Shows or hides the system pointer over the window.
  virtual void ShowPointer(bool shown) = 0;

  // Gives the processor back for up to maxMs milliseconds, returning early when input
  // arrives. A headless device returns at once.
  virtual void WaitForInput(int maxMs) = 0;

  // True once the user asked to close the window.
  virtual bool CloseRequested() = 0;
};

// A device without a window: presents nothing and never sees input of its own.
std::unique_ptr<Device> MakeHeadlessDevice(bool pointerPresent);

struct WindowOptions {
  int scale = 0;  // 0: the largest whole factor that fits the display
  bool fullscreen = false;
};

// The SDL window is opened through its own module, loaded only then: see device_modules.h.

struct TerminalOptions {
  bool pixels = false;  // the exact pixels, where the terminal shows images
  bool mouse = true;    // false: as if no pointing device were present
};

// Takes over the terminal on standard input and output (terminal_device.cpp, in the terminal
// module, loaded here: platform/modules.h) until the device is destroyed, which gives it back
// as it was. Throws PlatformFailure (with a one-line message) when the module cannot be loaded,
// standard input and output are not a terminal or terminfo does not know it.
std::unique_ptr<Device> MakeTerminalDevice(const TerminalOptions& options);

}  // namespace bluefern
