// Parts of the program that bring large libraries with them are shared modules of their own,
// loaded only when first needed, so that a run that needs none of them (--version, a headless
// run, an export) starts as fast as a small tool and never loads their libraries:
//
//   window.so    the SDL window: SDL and what it pulls in (X11, Wayland, sound, input)
//   terminal.so  the terminal: ncurses, chafa and GLib
//   numbers.so   reading and dialing phone numbers, and other scripts in Latin letters:
//                libphonenumber, protobuf, ICU
//
// They are installed in bluefern/ under the library folder (lib/bluefern/ beside bin/ by
// default; the build tree has the same layout, build/bin and build/lib/bluefern) and found by
// the path from the running program's real folder to that folder (../lib/bluefern by
// default). A module stays loaded until the program ends: the libraries under it leave exit
// handlers behind. Each is built from the program's own sources; the window and the terminal
// use the program's framebuffer, button changes, terminal cells and code page, which the
// program exports to them (module_exports.list) and nothing else.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string_view>

namespace bluefern {

struct ModuleName {
  const char* file;       // "window.so"
  const char* what;       // "the window module", for messages
  const char* otherwise;  // what else the user can do when it is missing, "" for nothing
};

inline constexpr ModuleName kWindowModule{"window.so", "the window module",
                                          "or use --headless to run without a window"};
inline constexpr ModuleName kTerminalModule{"terminal.so", "the terminal module",
                                            "or use --headless to run without a terminal"};
inline constexpr ModuleName kNumbersModule{"numbers.so", "the phone-number module", ""};

// The version of the boundary between the program and its modules: what the program exports
// to them (module_exports.list), the entries they export and the types both pass. Raised with
// any change of it, so that two builds of one release that differ there never mix: a module
// of another interface is refused before anything else of it is looked at. The boundary's
// fingerprint beside it is the ModuleExports test's, which tells when to raise it.
inline constexpr int kModuleInterface = 4;  // boundary 5d7acd22db51f3c7
// Every module's interface version, which must be kModuleInterface, under this name.
inline constexpr char kModuleInterfaceSymbol[] = "bluefern_module_interface";
// Every module's version text, which must be the program's, under this name.
inline constexpr char kModuleVersionSymbol[] = "bluefern_module_version";

// The address of symbol in the module, which is loaded on first use. Throws PlatformFailure
// with a one-line message naming the module's file and what to do when it is missing, cannot
// be loaded, lacks the symbol, was built for another module interface or belongs to another
// version of the program.
void* ModuleSymbol(const ModuleName& module, const char* symbol);

template <typename Entry>
Entry* ModuleEntry(const ModuleName& module, const char* symbol) {
  return reinterpret_cast<Entry*>(ModuleSymbol(module, symbol));
}

}  // namespace bluefern

// In a module's own source: its interface version and its version text, under
// kModuleInterfaceSymbol and kModuleVersionSymbol.
#define BLUEFERN_MODULE_VERSION_TEXT                                                       \
  extern "C" __attribute__((visibility("default"))) const int bluefern_module_interface =  \
      bluefern::kModuleInterface;                                                          \
  extern "C" __attribute__((visibility("default"))) const char bluefern_module_version[] = \
      BLUEFERN_VERSION;
