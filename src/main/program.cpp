#include "main/program.h"

#include <iostream>
#include <memory>
#include <optional>

#include "main/application.h"
#include "platform/failure.h"
#include "platform/script.h"

namespace bluefern {
namespace {

constexpr const char* kUsage =
    "usage: bluefern [--headless] [--script FILE] [--clock 'YYYY-MM-DD HH:MM:SS'] [--no-mouse]\n"
    "                [--scale N] [--fullscreen]\n";

struct Options {
  bool headless = false;
  bool noMouse = false;
  std::optional<std::string> script;
  std::optional<std::int64_t> clockStart;
  WindowOptions window;
};

// Parses the arguments; returns nothing (after saying why) when they make no sense.
std::optional<Options> ParseOptions(const std::vector<std::string>& args) {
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
      if (!options.clockStart) {
        std::cerr << "bluefern: --clock needs a time such as '2024-03-05 21:41:07'\n";
        return std::nullopt;
      }
    } else if (arg == "--scale") {
      std::optional<std::string> text = value();
      int scale = 0;
      try {
        scale = text ? std::stoi(*text) : 0;
      } catch (const std::exception&) {
      }
      if (scale < 1 || scale > 16) {
        std::cerr << "bluefern: --scale needs a whole factor from 1 to 16\n";
        return std::nullopt;
      }
      options.window.scale = scale;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else {
      std::cerr << "bluefern: unknown option " << arg << "\n" << kUsage;
      return std::nullopt;
    }
  }
  if (options.clockStart && !options.headless) {
    std::cerr << "bluefern: --clock works only with --headless\n";
    return std::nullopt;
  }
  return options;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args) {
  std::optional<Options> options = ParseOptions(args);
  if (!options) return 2;

  std::unique_ptr<Script> script;
  try {
    if (options->script) {
      script = std::make_unique<Script>(Script::FromFile(*options->script));
    } else if (options->headless) {
      script = std::make_unique<Script>(std::vector<ScriptCommand>{});  // ends at once
    }
  } catch (const ScriptError& error) {
    std::cerr << "bluefern: " << error.what() << "\n";
    return 2;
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
      std::cerr << "bluefern: " << failure.what() << "\n";
      return 1;
    }
    clock = MakeSystemClock();
  }
  Platform platform(std::move(device), std::move(clock));
  if (script) platform.AttachScript(std::move(script));
  Platform::CatchStopSignals();
  Application application(platform);
  return application.Run();
}

}  // namespace bluefern
