// The SDL window lives in a shared module of its own, window.so, installed in bluefern/ under
// the library folder (lib/bluefern/ beside bin/ by default; the build tree has the same
// layout, build/bin and build/lib/bluefern). The program loads it
// only when it opens a window, so that a run without one (--version, --export, --dial from a
// script, headless) never loads SDL and the many libraries SDL pulls in.
//
// The module is built from the same sources as the program and uses the program's own
// framebuffer, palette and font tables (the program exports its symbols to it); its one entry
// point is kOpenWindowSymbol, of type OpenWindowFunction.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <memory>
#include <string>

#include "platform/device.h"

namespace bluefern {

// Opens the window; on failure returns null and leaves a one-line reason in problem.
using OpenWindowFunction = Device*(const WindowOptions& options, std::string& problem);
inline constexpr char kOpenWindowSymbol[] = "bluefern_open_window";
// The module's version text, which must be the program's.
inline constexpr char kModuleVersionSymbol[] = "bluefern_window_version";

class WindowModule {
 public:
  // Finds and loads the module, by the path from the running program's real folder to the
  // install's module folder (../lib/bluefern by default). The module stays loaded until the program
  // ends, since the libraries under SDL leave exit handlers behind. Throws PlatformFailure with a
  // one-line message naming the module and what to do when it is missing, cannot be loaded or
  // belongs to another version.
  static WindowModule Load();

  // Opens the window. Throws PlatformFailure (one line) when there is no display to open it on.
  std::unique_ptr<Device> OpenWindow(const WindowOptions& options) const;

 private:
  explicit WindowModule(OpenWindowFunction* opener) : open_(opener) {}

  OpenWindowFunction* open_;
};

}  // namespace bluefern
