#include "modem/modem_params.h"

#include "platform/failure.h"
#include "platform/files/link_trust.h"
#include "toolkit/field_rules.h"

namespace bluefern {
namespace {

constexpr std::size_t kLongestName = 64;
constexpr std::size_t kValueCount = 5;
// The longest piece of a bad value that a message quotes.
constexpr std::size_t kQuotedLength = 12;

// A value from the file or the dialog as a message quotes it: control bytes as '?', a long
// one cut.
std::string Quoted(const std::string& value) {
  std::string shown = value.substr(0, kQuotedLength);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return "\"" + shown + (value.size() > kQuotedLength ? "...\"" : "\"");
}

// The number a text names when it is written exactly as that number's decimal digits.
std::optional<int> WrittenNumber(const std::string& text, const std::vector<int>& candidates) {
  for (int candidate : candidates) {
    if (text == std::to_string(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

ModemParams DefaultModemParams() { return {"1", "1200", "ATDT", ";H2M0", "ATZ"}; }

int FileExists(Files& files, const std::string& name) {
  if (name.empty() || name.size() > kLongestName) return 0;
  // IsFile absorbs device errors itself: they read as "no file".
  return files.IsFile(name) ? -1 : 0;
}

void LoadModemParams(Files& files, ModemParams& params) {
  // As for the phone book: a link another user planted would have the settings read from,
  // and saved over, a file of their choosing.
  RefuseForeignLinks(kModemParamsName);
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

std::size_t SpeedDigits() { return std::to_string(LineSpeeds().back()).size(); }

LineCheck CheckLine(const ModemParams& params) {
  std::vector<int> ports;
  for (int port = 1; port <= kSerialPortCount; ++port) ports.push_back(port);
  std::optional<int> port = WrittenNumber(params.CommPort, ports);
  if (!port) {
    return {std::nullopt, &ModemParams::CommPort, "no port " + Quoted(params.CommPort),
            "CommPort is 1 or 2"};
  }
  std::optional<int> speed = WrittenNumber(params.BaudRate, LineSpeeds());
  if (!speed) {
    return {std::nullopt, &ModemParams::BaudRate,
            "no speed " + Quoted(params.BaudRate) + " on the port", "try 9600 or 115200"};
  }
  return {LineSettings::Checked(*port, *speed), nullptr, "", ""};
}

void SaveModemParams(Files& files, const ModemParams& params) {
  RefuseForeignLinks(kModemParamsName);
  files.WriteLines(
      kModemParamsName,
      {TrimBlanks(params.CommPort), TrimBlanks(params.BaudRate), TrimBlanks(params.DialPrefix),
       TrimBlanks(params.DialSuffix), TrimBlanks(params.ResetCommand)},
      kModemScratchName);
}

}  // namespace bluefern
