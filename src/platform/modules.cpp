#include "platform/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/failure.h"
#include "platform/module_file_check.h"

namespace bluefern {
namespace {

[[noreturn]] void ThrowUnloadable(const ModuleName& module, const std::string& path,
                                  std::string_view reason) {
  // The loader's reasons may start with the path again.
  if (reason.starts_with(path + ": ")) reason.remove_prefix(path.size() + 2);
  std::string advice = "install bluefern again (make install)";
  if (*module.otherwise != '\0') advice += std::string(", ") + module.otherwise;
  throw PlatformFailure(std::string("cannot load ") + module.what + " " + path + " (" +
                        std::string(reason) + "); " + advice);
}

// The folder that holds the running program, symbolic links resolved, so that a link to the
// program elsewhere still finds the modules beside the real one.
std::string ProgramFolder(const ModuleName& module) {
  std::string path(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    ThrowUnloadable(module, module.file,
                    std::string("where the program lies is unknown: /proc/self/exe: ") +
                        (length < 0 ? std::strerror(errno) : "path too long"));
  }
  path.resize(static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

// Before anything else of the module is used: its interface must be the program's.
void CheckInterface(const ModuleName& module, const std::string& path, void* handle) {
  auto* interface = static_cast<const int*>(dlsym(handle, kModuleInterfaceSymbol));
  if (interface == nullptr) {
    ThrowUnloadable(module, path, std::string("not ") + module.what + " of bluefern");
  }
  if (*interface != kModuleInterface) {
    ThrowUnloadable(module, path,
                    "it was built for module interface " + std::to_string(*interface) +
                        ", this program has interface " + std::to_string(kModuleInterface));
  }
}

}  // namespace

void* ModuleSymbol(const ModuleName& module, const char* symbol) {
  std::string path =
      (std::filesystem::path(ProgramFolder(module)) / BLUEFERN_MODULE_FROM_PROGRAM / module.file)
          .lexically_normal();
  // Loading runs the module's code: nothing of it may run before its file is seen to be
  // whole and trusted.
  if (std::string problem = ModuleFileProblem(path); !problem.empty()) {
    ThrowUnloadable(module, path,
                    problem +
                        "; only a whole module that you or root put where nobody else "
                        "can change it is loaded");
  }
  // Never closed: see the header. A second call finds the module already loaded.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) ThrowUnloadable(module, path, dlerror());
  CheckInterface(module, path, handle);
  auto* version = static_cast<const char*>(dlsym(handle, kModuleVersionSymbol));
  void* entry = dlsym(handle, symbol);
  if (version == nullptr || entry == nullptr) {
    ThrowUnloadable(module, path, std::string("not ") + module.what + " of bluefern");
  }
  if (std::string_view(version) != BLUEFERN_VERSION) {
    ThrowUnloadable(
        module, path,
        std::string("it belongs to bluefern ") + version + ", this is " + BLUEFERN_VERSION);
  }
  return entry;
}

}  // namespace bluefern
