/*
 * Finds the window module by its place relative to the running program, loads it and checks its
 * version before keeping its entry point. Load must come first: it yields the object whose
 * OpenWindow calls that entry point. Failures are thrown as PlatformFailure.
 */
#include "platform/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/failure.h"

namespace bluefern {
namespace {

constexpr char kModuleName[] = "window.so";

// The folder that holds the running program, symbolic links resolved, so that a link to the
// program elsewhere still finds the module beside the real one.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // readlink neither ends the text with a NUL nor reports truncation, so a result that fills the
  // buffer is taken as cut off.
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    throw PlatformFailure(std::string("cannot find the window module: /proc/self/exe: ") +
                          (length < 0 ? std::strerror(errno) : "path too long") +
                          "; use --headless to run without a window");
  }
  path.resize(static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

[[noreturn]] void ThrowUnloadable(const std::string& path, std::string_view reason) {
  // The loader's reasons may start with the path again.
  if (reason.starts_with(path + ": ")) reason.remove_prefix(path.size() + 2);
  throw PlatformFailure(
      "cannot load the window module " + path + " (" + std::string(reason) +
      "); install bluefern again (make install), or use --headless to run without a window");
}

}  // namespace

WindowModule WindowModule::Load() {
  std::string path =
      (std::filesystem::path(ProgramFolder()) / BLUEFERN_MODULE_FROM_PROGRAM / kModuleName)
          .lexically_normal();
  // Never closed: see the header.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW binds the module's symbols during dlopen, so an unresolved one fails here and not in
  // the middle of a run.
  if (handle == nullptr) ThrowUnloadable(path, dlerror());
  auto* version = static_cast<const char*>(dlsym(handle, kModuleVersionSymbol));
  auto* open = reinterpret_cast<OpenWindowFunction*>(dlsym(handle, kOpenWindowSymbol));
  if (version == nullptr || open == nullptr) ThrowUnloadable(path, "not a bluefern window module");
  // Checked before the entry point is ever called, since it passes C++ objects whose layout both
  // sides must share. The view makes this compare text, not addresses.
  if (std::string_view(version) != BLUEFERN_VERSION) {
    ThrowUnloadable(
        path, std::string("it belongs to bluefern ") + version + ", this is " + BLUEFERN_VERSION);
  }
  return WindowModule(open);
}

std::unique_ptr<Device> WindowModule::OpenWindow(const WindowOptions& options) const {
  std::string problem;
  std::unique_ptr<Device> device(open_(options, problem));
  if (!device) throw PlatformFailure(problem);
  return device;
}

}  // namespace bluefern
