#include "main/program.h"

#include <memory>
#include <optional>

#include "main/application.h"
#include "main/dial_only.h"
#include "main/exchange_command.h"
#include "modem/dial_request.h"
#include "modem/modem_params.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/line_printer.h"
#include "platform/script.h"
#include "platform/work_directory.h"
#include "store/phone_book.h"

namespace bluefern {
namespace {

constexpr const char* kUsage =
    "usage: bluefern [--dir DIR | --data-dir] [--scale N] [--fullscreen] [--com1 DEVICE]\n"
    "                [--com2 DEVICE] [--lpt1 TARGET] [--lpt1-status 0xNN]\n"
    "       bluefern --headless --script FILE [--clock 'YYYY-MM-DD HH:MM:SS'] [--no-mouse]\n"
    "       bluefern [--dir DIR | --data-dir] [--com1 DEVICE] --dial NUMBER | tel:URI\n"
    "       bluefern [--dir DIR | --data-dir] --export FILE.vcf|FILE.csv|- [--vcard-version V]\n"
    "       bluefern [--dir DIR | --data-dir] --import FILE.vcf|FILE.csv...\n";

// One line an option, for --help.
constexpr const char* kOptions =
    "  --dir DIR        work in DIR (created when missing) instead of the current directory\n"
    "  --data-dir       work in $XDG_DATA_HOME/bluefern (default ~/.local/share/bluefern)\n"
    "  --scale N        show the screen N times enlarged in the window (1 to 16)\n"
    "  --fullscreen     start in full screen (Alt+Enter toggles)\n"
    "  --headless       no window: the screen is kept in memory; needs --script\n"
    "  --script FILE    take keys and clicks from FILE, one command a line\n"
    "  --clock TIME     with --headless, a virtual clock from TIME 'YYYY-MM-DD HH:MM:SS'\n"
    "  --no-mouse       run as if no pointing device were present\n"
    "  --com1 DEVICE    the serial device of COM1, the modem's port (default /dev/ttyS0)\n"
    "  --com2 DEVICE    the serial device of COM2 (default /dev/ttyS1)\n"
    "  --lpt1 TARGET    line printer 1: a device, a file (appended; default LPT1.TXT) or '|CMD'\n"
    "  --lpt1-status B  the printer reports status byte B (e.g. 0x30, out of paper)\n"
    "  --export FILE    write every entry to FILE: .vcf (vCard) or .csv, - for CSV on stdout\n"
    "  --vcard-version V  with --export to .vcf: 4.0 (default) or 3.0\n"
    "  --import FILE... append the entries of .vcf or .csv files to the phone book\n"
    "  --dial NUMBER    dial NUMBER or a tel: URI (also given alone) and end; no phone book\n"
    "  --help, -h       print this list and exit\n"
    "  --version        print the version and exit\n";

constexpr const char* kHeadlessHint =
    "--headless runs without a window, for scripted runs and screenshots, e.g.\n"
    "  bluefern --headless --script demo.txt   (demo.txt: 'key Up', 'shot screen.png', ...)";

// The years whose weekdays the date line can name.
constexpr int kFirstYear = 1980, kLastYear = 2099;

struct Options {
  bool headless = false;
  bool dataDir = false;
  std::optional<std::string> dir;
  bool noMouse = false;
  std::optional<std::string> script;
  std::optional<std::int64_t> clockStart;
  WindowOptions window;
  std::optional<std::string> com[2];  // the devices of serial ports 1 and 2
  std::optional<std::string> dial;    // the checked number of --dial or a tel: link
  ExchangeRequest exchange;
  bool vcardVersionGiven = false;
  std::string printer = kDefaultPrinterTarget;
  std::optional<int> printerStatus;
};

// A whole number from low to high, written with digits only.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Parses the arguments. Returns nothing (after saying why) when they make no sense; sets
// helpShown when the usage was asked for.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, bool& helpShown) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--no-mouse") {
      options.noMouse = true;
    } else if (arg == "--fullscreen") {
      options.window.fullscreen = true;
    } else if (arg == "--script") {
      options.script = value();
      if (!options.script) {
        ErrorOutput() << "bluefern: --script needs a file\n";
        return std::nullopt;
      }
    } else if (arg == "--clock") {
      std::optional<std::string> text = value();
      options.clockStart = text ? ParseCivil(*text) : std::nullopt;
      int year = options.clockStart ? MsToCivil(*options.clockStart).year : 0;
      if (!options.clockStart || year < kFirstYear || year > kLastYear) {
        ErrorOutput() << "bluefern: --clock needs a time from " << kFirstYear << " to " << kLastYear
                      << " such as '2024-03-05 21:41:07'\n";
        return std::nullopt;
      }
    } else if (arg == "--scale") {
      std::optional<std::string> text = value();
      std::optional<int> scale = text ? WholeNumber(*text, 1, 16) : std::nullopt;
      if (!scale) {
        ErrorOutput() << "bluefern: --scale needs a whole factor from 1 to 16\n";
        return std::nullopt;
      }
      options.window.scale = *scale;
    } else if (arg == "--dir") {
      options.dir = value();
      if (!options.dir || options.dir->empty()) {
        ErrorOutput() << "bluefern: --dir needs a directory\n";
        return std::nullopt;
      }
    } else if (arg == "--data-dir") {
      options.dataDir = true;
    } else if (arg == "--export") {
      options.exchange.exportPath = value();
      if (!options.exchange.exportPath) {
        ErrorOutput()
            << "bluefern: --export needs a file (.vcf, .csv, or - for CSV on standard output)\n";
        return std::nullopt;
      }
    } else if (arg == "--vcard-version") {
      std::optional<std::string> text = value();
      if (text != "4.0" && text != "3.0") {
        ErrorOutput() << "bluefern: --vcard-version needs 4.0 or 3.0\n";
        return std::nullopt;
      }
      options.exchange.version = *text == "3.0" ? VCardVersion::k3 : VCardVersion::k4;
      options.vcardVersionGiven = true;
    } else if (arg == "--import") {
      while (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
        options.exchange.importPaths.push_back(args[++i]);
      }
      if (options.exchange.importPaths.empty()) {
        ErrorOutput() << "bluefern: --import needs one or more .vcf or .csv files\n";
        return std::nullopt;
      }
    } else if (arg == "--lpt1") {
      std::optional<std::string> target = value();
      if (!target || target->empty() || *target == "|") {
        ErrorOutput() << "bluefern: --lpt1 needs a device, a file or '|COMMAND'\n";
        return std::nullopt;
      }
      options.printer = *target;
    } else if (arg == "--lpt1-status") {
      std::optional<std::string> text = value();
      options.printerStatus = text ? ParseStatusByte(*text) : std::nullopt;
      if (!options.printerStatus) {
        ErrorOutput() << "bluefern: --lpt1-status needs a status byte such as 0x90\n";
        return std::nullopt;
      }
    } else if (arg == "--com1" || arg == "--com2") {
      std::optional<std::string>& device = options.com[arg == "--com1" ? 0 : 1];
      device = value();
      if (!device || device->empty()) {
        ErrorOutput() << "bluefern: " << arg << " needs a serial device such as /dev/ttyUSB0\n";
        return std::nullopt;
      }
    } else if (arg == "--dial" || IsTelUri(arg)) {
      // A tel: link arrives alone, as the desktop entry's %u.
      std::optional<std::string> text = arg == "--dial" ? value() : arg;
      DialRequest request = ParseDialRequest(text ? *text : "");
      if (!text || !request.accepted) {
        ErrorOutput() << "bluefern: --dial: " << (text ? request.problem : "needs a number")
                      << "\n";
        return std::nullopt;
      }
      options.dial = request.number;
    } else if (arg == "--help" || arg == "-h") {
      StandardOutput() << kUsage << kOptions;
      helpShown = true;
      return std::nullopt;
    } else if (arg == "--version") {
      StandardOutput() << "bluefern " << BLUEFERN_VERSION << "\n";
      helpShown = true;
      return std::nullopt;
    } else {
      ErrorOutput() << "bluefern: unknown option " << arg << "\n" << kUsage;
      return std::nullopt;
    }
  }
  bool exchanging = options.exchange.exportPath || !options.exchange.importPaths.empty();
  if (exchanging && (options.headless || options.script || options.window.fullscreen ||
                     (options.exchange.exportPath && !options.exchange.importPaths.empty()))) {
    ErrorOutput() << "bluefern: --export and --import run on their own, one at a time\n";
    return std::nullopt;
  }
  if (options.vcardVersionGiven && !options.exchange.exportPath) {
    ErrorOutput() << "bluefern: --vcard-version goes with --export\n";
    return std::nullopt;
  }
  if (options.clockStart && !options.headless) {
    ErrorOutput() << "bluefern: --clock works only with --headless\n";
    return std::nullopt;
  }
  if (options.dir && options.dataDir) {
    ErrorOutput() << "bluefern: --dir and --data-dir name two places; give one\n";
    return std::nullopt;
  }
  if (options.headless && !options.script) {
    ErrorOutput() << "bluefern: --headless needs --script FILE; " << kHeadlessHint << "\n";
    return std::nullopt;
  }
  return options;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, RunProbe* probe) {
  bool helpShown = false;
  std::optional<Options> options = ParseOptions(args, helpShown);
  if (!options) return helpShown ? 0 : 2;

  std::unique_ptr<Script> script;
  try {
    if (options->script) script = std::make_unique<Script>(Script::FromFile(*options->script));
  } catch (const ScriptError& error) {
    ErrorOutput() << "bluefern: " << error.what() << "\n";
    return 2;
  }

  // Printed lines appended to the phone book or the modem's file would ruin it.
  for (const std::string& own :
       {std::string(kPhoneBookName), std::string(kScratchName), std::string(kModemParamsName),
        std::string(kPhoneBookName) + kLockSuffix}) {
    if (LinePrinter(options->printer).WritesTo(own)) {
      ErrorOutput() << "bluefern: --lpt1 must not name the program's own file " << own << "\n";
      return 2;
    }
  }

  // Before anything is drawn or written: the place of the files, then one program at a time
  // on a phone book. The script was read first, so its name is taken from where we started;
  // so are the names of files to import or export.
  bool exchanging = options->exchange.exportPath || !options->exchange.importPaths.empty();
  auto files = std::make_unique<Files>();
  Files* gate = files.get();  // outlives every return below: the platform takes it over
  if (probe) {
    gate->InjectFault(probe->fault);
    gate->KeepLog();
  }
  auto finish = [&](int status) {
    if (probe) {
      probe->operations = gate->Operations();
      probe->log = gate->Log();
    }
    return status;
  };
  std::unique_ptr<FileLock> lock;
  try {
    if (options->dataDir) options->dir = UserDataDirectory();
    if (options->dir) {
      if (options->exchange.exportPath && *options->exchange.exportPath != "-") {
        options->exchange.exportPath = AbsolutePath(*options->exchange.exportPath);
      }
      for (std::string& path : options->exchange.importPaths) path = AbsolutePath(path);
      EnterDirectory(*options->dir);
    }
    if (exchanging) return RunExchange(options->exchange, StandardOutput(), ErrorOutput());
    if (!options->dial) lock = LockPhoneBook(*files);
  } catch (const PlatformFailure& failure) {
    ErrorOutput() << "bluefern: " << failure.what() << "\n";
    return finish(1);
  }

  std::unique_ptr<Device> device;
  std::unique_ptr<Clock> clock;
  if (options->headless) {
    device = MakeHeadlessDevice(!options->noMouse);
    clock =
        MakeVirtualClock(options->clockStart ? *options->clockStart : MakeSystemClock()->NowMs());
  } else {
    try {
      device = MakeSdlDevice(options->window);
    } catch (const PlatformFailure& failure) {
      ErrorOutput() << "bluefern: " << failure.what() << "\n" << kHeadlessHint << "\n";
      return finish(1);
    }
    clock = MakeSystemClock();
  }
  Platform platform(std::move(device), std::move(clock), std::move(files));
  if (script) platform.AttachScript(std::move(script));
  platform.Printer().Choose(options->printer, options->printerStatus);
  for (int port = 1; port <= 2; ++port) {
    if (options->com[port - 1]) platform.Serial().SetDevice(port, *options->com[port - 1]);
  }
  Platform::CatchStopSignals();
  Application application(platform);
  try {
    if (options->dial) return finish(DialOnly(platform, *options->dial));
    return finish(application.Run());
  } catch (const ScriptError& error) {
    platform.FileSystem().CloseAll();
    ErrorOutput() << "bluefern: " << error.what() << "\n";
    return finish(2);
  }
}

}  // namespace bluefern
