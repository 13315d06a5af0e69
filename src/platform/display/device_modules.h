// The window and the terminal live in modules of their own (platform/modules.h), loaded when
// one of them is opened: here are their entries. The window opens in two steps, so that a
// missing module and a missing display can each be said in their own words; the terminal
// through MakeTerminalDevice (platform/device.h).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <memory>
#include <string>

#include "platform/display/device.h"

namespace bluefern {

// A module's entry that opens its device: null, with a one-line reason in problem, on failure.
template <typename Options>
using OpenDeviceEntry = Device*(const Options& options, std::string& problem);
inline constexpr char kOpenWindowSymbol[] = "bluefern_open_window";
inline constexpr char kOpenTerminalSymbol[] = "bluefern_open_terminal";

class WindowModule {
 public:
  // Loads the module. Throws PlatformFailure with a one-line message naming it and what to do
  // when it cannot be loaded.
  static WindowModule Load();

  // Opens the window. Throws PlatformFailure (one line) when there is no display to open it on.
  std::unique_ptr<Device> OpenWindow(const WindowOptions& options) const;

 private:
  explicit WindowModule(OpenDeviceEntry<WindowOptions>* entry) : open_(entry) {}

  OpenDeviceEntry<WindowOptions>* open_;
};

}  // namespace bluefern
