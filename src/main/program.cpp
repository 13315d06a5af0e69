#include "main/program.h"

#include <iostream>
#include <memory>
#include <optional>

#include "main/application.h"
#include "main/dial_only.h"
#include "main/exchange_command.h"
#include "main/options.h"
#include "modem/modem_params.h"
#include "platform/failure.h"
#include "platform/line_printer.h"
#include "platform/script.h"
#include "platform/window_module.h"
#include "platform/work_directory.h"
#include "store/phone_book.h"

namespace bluefern {
namespace {

bool Exchanging(const Options& options) {
  return options.exchange.exportPath || !options.exchange.importPaths.empty();
}

// The script named with --script, read from where the program was started. False (after
// saying why) when it cannot be read or makes no sense.
bool ReadScript(const Options& options, std::unique_ptr<Script>& script) {
  if (!options.script) return true;
  try {
    script = std::make_unique<Script>(Script::FromFile(*options.script));
    return true;
  } catch (const ScriptError& error) {
    std::cerr << "bluefern: " << error.what() << "\n";
    return false;
  }
}

// Printed lines appended to the phone book or the modem's file would ruin it. False (after
// saying why) when the printer target is one of the program's own files.
bool PrinterSparesOwnFiles(const std::string& printer) {
  for (const std::string& own :
       {std::string(kPhoneBookName), std::string(kScratchName), std::string(kModemParamsName),
        std::string(kPhoneBookName) + kLockSuffix}) {
    if (LinePrinter(printer).WritesTo(own)) {
      std::cerr << "bluefern: --lpt1 must not name the program's own file " << own << "\n";
      return false;
    }
  }
  return true;
}

// Into the folder of --dir or --data-dir (made when missing). The names of files to import
// or export were given from where the program was started, so they are made absolute first.
void EnterWorkDirectory(Options& options) {
  if (options.dataDir) options.dir = UserDataDirectory();
  if (!options.dir) return;
  std::optional<std::string>& exportPath = options.exchange.exportPath;
  if (exportPath && *exportPath != "-") exportPath = AbsolutePath(*exportPath);
  for (std::string& path : options.exchange.importPaths) path = AbsolutePath(path);
  EnterDirectory(*options.dir);
}

// The window and the system clock, or with --headless the screen in memory and a virtual
// clock; the platform takes files over. Null (after saying why, files left with the caller)
// when there is no display for the window.
std::unique_ptr<Platform> MakePlatform(const Options& options, std::unique_ptr<Files>& files) {
  std::unique_ptr<Device> device;
  std::unique_ptr<Clock> clock;
  if (options.headless) {
    device = MakeHeadlessDevice(!options.noMouse);
    clock = MakeVirtualClock(options.clockStart ? *options.clockStart : MakeSystemClock()->NowMs());
  } else {
    std::optional<WindowModule> window;
    try {
      window = WindowModule::Load();
    } catch (const PlatformFailure& failure) {
      std::cerr << "bluefern: " << failure.what() << "\n";  // it says what to do
      return nullptr;
    }
    try {
      device = window->OpenWindow(options.window);
    } catch (const PlatformFailure& failure) {
      std::cerr << "bluefern: " << failure.what() << "\n" << kHeadlessHint << "\n";
      return nullptr;
    }
    clock = MakeSystemClock();
  }
  return std::make_unique<Platform>(std::move(device), std::move(clock), std::move(files));
}

// The script, the printer and the serial devices that the options name.
void SetUpDevices(Platform& platform, const Options& options, std::unique_ptr<Script> script) {
  if (script) platform.AttachScript(std::move(script));
  platform.Printer().Choose(options.printer, options.printerStatus);
  for (int port = 1; port <= kSerialPortCount; ++port) {
    if (options.com[port - 1]) platform.Serial().SetDevice(port, *options.com[port - 1]);
  }
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, RunProbe* probe) {
  ParsedOptions parsed = ParseOptions(args);
  if (!parsed.options) {
    std::cerr << "bluefern: " << parsed.problem << "\n";
    return 2;
  }
  Options& options = *parsed.options;
  if (options.helpAsked) {
    std::cout << HelpText();
    return 0;
  }
  if (options.versionAsked) {
    std::cout << "bluefern " << BLUEFERN_VERSION << "\n";
    return 0;
  }
  std::unique_ptr<Script> script;
  if (!ReadScript(options, script) || !PrinterSparesOwnFiles(options.printer)) return 2;

  // Before anything is drawn or written: the place of the files, then one program at a time
  // on a phone book.
  auto files = std::make_unique<Files>();
  Files* gate = files.get();  // outlives every return below: the platform takes it over
  if (probe) gate->InjectFault(probe->fault);
  auto finish = [&](int status) {
    if (probe) probe->operations = gate->Operations();
    return status;
  };
  std::unique_ptr<FileLock> lock;
  try {
    EnterWorkDirectory(options);
    if (Exchanging(options)) return RunExchange(options.exchange, std::cout, std::cerr);
    if (!options.dial) lock = LockPhoneBook(*files);
  } catch (const PlatformFailure& failure) {
    std::cerr << "bluefern: " << failure.what() << "\n";
    return finish(1);
  }

  std::unique_ptr<Platform> platform = MakePlatform(options, files);
  if (!platform) return finish(1);
  SetUpDevices(*platform, options, std::move(script));
  Platform::CatchStopSignals();
  Application application(*platform);
  try {
    if (options.dial) return finish(DialOnly(*platform, *options.dial));
    int status = application.Run();
    if (probe) probe->failureFlag = application.FailureFlag();
    return finish(status);
  } catch (const ScriptError& error) {
    platform->FileSystem().CloseAll();
    std::cerr << "bluefern: " << error.what() << "\n";
    return finish(2);
  } catch (const PointerLevelError& error) {
    platform->FileSystem().CloseAll();
    std::cerr << "bluefern: programming error: " << error.what() << "\n";
    return finish(2);
  }
}

}  // namespace bluefern
