/*
 * Opens the window and terminal devices through entry functions looked up in loadable modules.
 * Both paths end in Open, which turns a null device into a PlatformFailure carrying the reason the
 * entry wrote.
 */
#include "platform/display/device_modules.h"

#include "platform/failure.h"
#include "platform/modules.h"

namespace bluefern {
namespace {

template <typename Options>
std::unique_ptr<Device> Open(OpenDeviceEntry<Options>* entry, const Options& options) {
  std::string problem;
  // The entry hands over a raw pointer, owned from here on.
  std::unique_ptr<Device> device(entry(options, problem));
  if (!device) throw PlatformFailure(problem);
  return device;
}

}  // namespace

WindowModule WindowModule::Load() {
  return WindowModule(
      ModuleEntry<OpenDeviceEntry<WindowOptions>>(kWindowModule, kOpenWindowSymbol));
}

std::unique_ptr<Device> WindowModule::OpenWindow(const WindowOptions& options) const {
  return Open(open_, options);
}

std::unique_ptr<Device> MakeTerminalDevice(const TerminalOptions& options) {
  return Open(ModuleEntry<OpenDeviceEntry<TerminalOptions>>(kTerminalModule, kOpenTerminalSymbol),
              options);
}

}  // namespace bluefern
