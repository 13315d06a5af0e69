#include "modem/modem_params.h"

#include "platform/failure.h"

namespace bluefern {
namespace {

constexpr std::size_t kLongestName = 64;
constexpr std::size_t kValueCount = 5;

}  // namespace

ModemParams DefaultModemParams() { return {"1", "1200", "ATDT", ";H2M0", "ATZ"}; }

std::string TrimBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

int FileExists(Files& files, const std::string& name) {
  if (name.empty() || name.size() > kLongestName) return 0;
  // IsFile absorbs device errors itself: they read as "no file".
  return files.IsFile(name) ? -1 : 0;
}

void LoadModemParams(Files& files, ModemParams& params) {
  // Not FileExists: a test that failed would read as "no file", and the dialog would then
  // save the defaults over the user's settings.
  if (!files.IsFileOrFail(kModemParamsName)) {
    params = DefaultModemParams();
    return;
  }
  std::vector<std::string> lines = files.ReadLines(kModemParamsName);
  if (lines.size() < kValueCount) {
    throw PlatformFailure(std::string(kModemParamsName) + " has " + std::to_string(lines.size()) +
                          " lines, not five");
  }
  params = {TrimBlanks(lines[0]), TrimBlanks(lines[1]), lines[2], lines[3], lines[4]};
  for (const std::string* command :
       {&params.DialPrefix, &params.DialSuffix, &params.ResetCommand}) {
    if (command->size() > kModemCommandWidth) {
      throw PlatformFailure(std::string(kModemParamsName) + " holds a command of " +
                            std::to_string(command->size()) + " characters, more than 30");
    }
  }
}

void SaveModemParams(Files& files, const ModemParams& params) {
  files.WriteLines(
      kModemParamsName,
      {TrimBlanks(params.CommPort), TrimBlanks(params.BaudRate), TrimBlanks(params.DialPrefix),
       TrimBlanks(params.DialSuffix), TrimBlanks(params.ResetCommand)},
      kModemScratchName);
}

}  // namespace bluefern
