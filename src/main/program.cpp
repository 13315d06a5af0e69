#include "main/program.h"

#include <memory>
#include <optional>

#include "main/application.h"
#include "main/dial_only.h"
#include "main/exchange_command.h"
#include "main/options.h"
#include "main/program_files.h"
#include "main/watch.h"
#include "numbers/region.h"
#include "platform/devices/line_printer.h"
#include "platform/display/device_modules.h"
#include "platform/failure.h"
#include "platform/files/work_directory.h"
#include "platform/script/script.h"
#include "platform/session.h"
#include "platform/standard_output.h"
#include "platform/stop_signals.h"
#include "platform/telephone_locale.h"
#include "store/phone_book.h"

namespace bluefern {
namespace {

bool Exchanging(const Options& options) {
  return options.exchange.exportPath || !options.exchange.importPaths.empty() ||
         options.exchange.syncPath;
}

// The script named with --script, read from where the program was started. False (after
// saying why) when it cannot be read or makes no sense.
bool ReadScript(const Options& options, std::unique_ptr<Script>& script) {
  if (!options.script) return true;
  try {
    script = std::make_unique<Script>(Script::FromFile(*options.script));
    return true;
  } catch (const ScriptError& error) {
    ErrorOutput() << "bluefern: " << error.what() << "\n";
    return false;
  }
}

// Printed lines appended to one of the program's own files would spoil it. False (after
// saying why) when a target named with --lpt1 leads to one, as seen from the folder entered.
// The default LPT1.TXT is checked when a query opens it: it does not stop the program.
bool PrinterSparesOwnFiles(const PrinterChoice& printer, const OwnFiles& own) {
  try {
    if (printer.named) LinePrinter(printer, &own).CheckTarget();
    return true;
  } catch (const PlatformFailure& failure) {
    ErrorOutput() << "bluefern: --lpt1 refused: " << failure.what() << "\n";
    return false;
  }
}

// Into the folder of --dir or --data-dir (made when missing). The names of files to import
// or export and of the printer were given from where the program was started, so they are
// made absolute first.
void EnterWorkDirectory(Options& options) {
  if (options.dataDir) options.dir = UserDataDirectory();
  if (!options.dir) return;
  std::optional<std::string>& exportPath = options.exchange.exportPath;
  if (exportPath && *exportPath != "-") exportPath = AbsolutePath(*exportPath);
  for (std::string& path : options.exchange.importPaths) path = AbsolutePath(path);
  if (options.exchange.syncPath)
    options.exchange.syncPath = AbsolutePath(*options.exchange.syncPath);
  PrinterChoice& printer = options.printer;
  if (printer.named && !printer.target.starts_with("|")) {
    printer.target = AbsolutePath(printer.target);
  }
  EnterDirectory(*options.dir);
}

// The window and the system clock; the terminal (asked for, or where no display is named and
// the program runs in a terminal) and the system clock; or with --headless the screen in
// memory and a virtual clock. The platform takes files over. Null (after saying why, files
// left with the caller) when the window or the terminal cannot be had.
std::unique_ptr<Platform> MakePlatform(const Options& options, std::unique_ptr<Files>& files) {
  std::unique_ptr<Device> device;
  std::unique_ptr<Clock> clock;
  if (options.headless) {
    device = MakeHeadlessDevice(!options.noMouse);
    clock = MakeVirtualClock(options.clockStart ? *options.clockStart : MakeSystemClock()->NowMs());
  } else if (options.terminal || (!HaveDisplay() && HaveTerminal())) {
    try {
      device = MakeTerminalDevice({options.terminalPixels, !options.noMouse});
    } catch (const PlatformFailure& failure) {
      ErrorOutput() << "bluefern: " << failure.what() << "\n";
      return nullptr;
    }
    clock = MakeSystemClock();
  } else {
    std::optional<WindowModule> window;
    try {
      window = WindowModule::Load();
    } catch (const PlatformFailure& failure) {
      ErrorOutput() << "bluefern: " << failure.what() << "\n";  // it says what to do
      return nullptr;
    }
    try {
      device = window->OpenWindow(options.window);
    } catch (const PlatformFailure& failure) {
      ErrorOutput() << "bluefern: " << failure.what() << "\n" << kHeadlessHint << "\n";
      return nullptr;
    }
    clock = MakeSystemClock();
  }
  return std::make_unique<Platform>(std::move(device), std::move(clock), std::move(files));
}

// The script, the printer (kept off the program's own files) and the serial devices that the
// options name.
void SetUpDevices(Platform& platform, const Options& options, std::unique_ptr<Script> script,
                  const OwnFiles& own) {
  if (script) platform.AttachScript(std::move(script));
  platform.SetOwnFiles(own);
  platform.Printer().Choose(options.printer);
  for (int port = 1; port <= kSerialPortCount; ++port) {
    if (options.com[port - 1]) platform.Serial().SetDevice(port, *options.com[port - 1]);
  }
}

// Where the user dials from: --region, else the territory of the telephone locale.
std::optional<Region> UserRegion(const Options& options) {
  if (options.region) return options.region;
  return RegionOfLocaleName(TelephoneLocaleName());
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, RunProbe* probe) {
  ParsedOptions parsed;
  try {
    parsed = ParseOptions(args);
  } catch (const PlatformFailure& failure) {
    // --region asks the phone-number module, which may be missing, whether it knows the code.
    ErrorOutput() << "bluefern: " << failure.what() << "\n";
    return 1;
  }
  if (!parsed.options) {
    ErrorOutput() << "bluefern: " << parsed.problem << "\n";
    return 2;
  }
  Options& options = *parsed.options;
  if (options.helpAsked) {
    StandardOutput() << HelpText();
    return 0;
  }
  if (options.versionAsked) {
    StandardOutput() << "bluefern " << BLUEFERN_VERSION << "\n";
    return 0;
  }
  std::unique_ptr<Script> script;
  if (!ReadScript(options, script)) return 2;
  // From here on a stop signal ends the program as the README says, in every mode.
  CatchStopSignals();

  // Before anything is drawn or written: the place of the files, then one program at a time
  // on a phone book.
  auto files = std::make_unique<Files>();
  Files* gate = files.get();  // outlives every return below: the platform takes it over
  if (probe) {
    gate->InjectFault(probe->fault);
    gate->KeepLog();
  }
  const OwnFiles own = ProgramFiles(*files);
  auto finish = [&](int status) {
    if (probe) {
      probe->operations = gate->Operations();
      probe->log = gate->Log();
    }
    return status;
  };
  std::unique_ptr<FileLock> lock;
  try {
    EnterWorkDirectory(options);
    if (Exchanging(options)) {
      options.exchange.region = UserRegion(options);
      return RunExchange(options.exchange, ErrorOutput());
    }
    if (options.calls) return finish(PrintCalls(*files));
    if (options.watch) {
      // No screen and no lock on the phone book: it is only read, a call at a time, so the
      // program can be opened on it meanwhile; the modem's own lock keeps a second listener off.
      SerialPorts ports;
      for (int port = 1; port <= kSerialPortCount; ++port) {
        if (options.com[port - 1]) ports.SetDevice(port, *options.com[port - 1]);
      }
      return finish(RunWatch(*files, ports, {options.onCall, UserRegion(options)}));
    }
    if (!PrinterSparesOwnFiles(options.printer, own)) return finish(2);
    if (!options.dial) {
      lock = LockPhoneBook(*files);
      RefuseScratchFolder(*files);
      RefuseUnusablePhoneBook(*files);
    }
  } catch (const PlatformFailure& failure) {
    ErrorOutput() << "bluefern: " << failure.what() << "\n";
    return finish(1);
  }

  std::unique_ptr<Platform> platform = MakePlatform(options, files);
  if (!platform) return finish(1);
  SetUpDevices(*platform, options, std::move(script), own);
  std::optional<Region> region = UserRegion(options);
  Application application(*platform, region);
  try {
    if (options.dial) return finish(DialOnly(*platform, *options.dial, region));
    int status = application.Run();
    if (probe) probe->failureFlag = application.FailureFlag();
    return finish(status);
  } catch (const ScriptError& error) {
    platform->FileSystem().CloseAll();
    ErrorOutput() << "bluefern: " << error.what() << "\n";
    return finish(2);
  } catch (const PointerLevelError& error) {
    platform->FileSystem().CloseAll();
    ErrorOutput() << "bluefern: programming error: " << error.what() << "\n";
    return finish(2);
  }
}

}  // namespace bluefern
