#include "main/program.h"

#include <iostream>
#include <memory>
#include <optional>

#include "main/application.h"
#include "platform/failure.h"
#include "platform/script.h"
#include "store/phone_book.h"

namespace bluefern {
namespace {

constexpr const char* kUsage =
    "usage: bluefern [--scale N] [--fullscreen]\n"
    "       bluefern --headless --script FILE [--clock 'YYYY-MM-DD HH:MM:SS'] [--no-mouse]\n";

constexpr const char* kHeadlessHint =
    "--headless runs without a window, for scripted runs and screenshots, e.g.\n"
    "  bluefern --headless --script demo.txt   (demo.txt: 'key Up', 'shot screen.png', ...)";

// The years whose weekdays the date line can name.
constexpr int kFirstYear = 1980, kLastYear = 2099;

struct Options {
  bool headless = false;
  bool noMouse = false;
  std::optional<std::string> script;
  std::optional<std::int64_t> clockStart;
  WindowOptions window;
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
        std::cerr << "bluefern: --script needs a file\n";
        return std::nullopt;
      }
    } else if (arg == "--clock") {
      std::optional<std::string> text = value();
      options.clockStart = text ? ParseCivil(*text) : std::nullopt;
      int year = options.clockStart ? MsToCivil(*options.clockStart).year : 0;
      if (!options.clockStart || year < kFirstYear || year > kLastYear) {
        std::cerr << "bluefern: --clock needs a time from " << kFirstYear << " to " << kLastYear
                  << " such as '2024-03-05 21:41:07'\n";
        return std::nullopt;
      }
    } else if (arg == "--scale") {
      std::optional<std::string> text = value();
      std::optional<int> scale = text ? WholeNumber(*text, 1, 16) : std::nullopt;
      if (!scale) {
        std::cerr << "bluefern: --scale needs a whole factor from 1 to 16\n";
        return std::nullopt;
      }
      options.window.scale = *scale;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      helpShown = true;
      return std::nullopt;
    } else {
      std::cerr << "bluefern: unknown option " << arg << "\n" << kUsage;
      return std::nullopt;
    }
  }
  if (options.clockStart && !options.headless) {
    std::cerr << "bluefern: --clock works only with --headless\n";
    return std::nullopt;
  }
  if (options.headless && !options.script) {
    std::cerr << "bluefern: --headless needs --script FILE; " << kHeadlessHint << "\n";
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
    std::cerr << "bluefern: " << error.what() << "\n";
    return 2;
  }

  // Before anything is drawn or written: one program at a time on a phone book.
  auto files = std::make_unique<Files>();
  Files* gate = files.get();  // outlives every return below: the platform takes it over
  if (probe) gate->InjectFault(probe->fault);
  auto finish = [&](int status) {
    if (probe) probe->operations = gate->Operations();
    return status;
  };
  std::unique_ptr<FileLock> lock;
  try {
    lock = LockPhoneBook(*files);
  } catch (const PlatformFailure& failure) {
    std::cerr << "bluefern: " << failure.what() << "\n";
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
      std::cerr << "bluefern: " << failure.what() << "\n" << kHeadlessHint << "\n";
      return finish(1);
    }
    clock = MakeSystemClock();
  }
  Platform platform(std::move(device), std::move(clock), std::move(files));
  if (script) platform.AttachScript(std::move(script));
  Platform::CatchStopSignals();
  Application application(platform);
  try {
    return finish(application.Run());
  } catch (const ScriptError& error) {
    platform.FileSystem().CloseAll();
    std::cerr << "bluefern: " << error.what() << "\n";
    return finish(2);
  }
}

}  // namespace bluefern
