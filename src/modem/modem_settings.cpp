/*
 * Turns the lines of VMODEM.CFG into a ModemSettings that starts out with its defaults. Each line
 * is trimmed, split at its first '=' and looked up by name in one table, whose member pointer
 * tells Take both where the value goes and whether it is text or a flag. The first bad line throws
 * through Refuse, so a caller gets either complete settings or none.
 */
#include "modem/modem_settings.h"

#include <variant>
#include <vector>

#include "platform/failure.h"
#include "platform/files/link_trust.h"
#include "toolkit/field_rules.h"

namespace bluefern {
namespace {

// The longest value a command setting takes: what the dialog's command fields take.
constexpr std::size_t kLongestValue = 30;

using Member = std::variant<std::string ModemSettings::*, bool ModemSettings::*>;

struct Setting {
  const char* name;
  Member member;
};

// A new setting needs a member in ModemSettings and a row here; the lookup and the names listed in
// messages both follow from it.
const std::vector<Setting>& SettingTable() {
  static const std::vector<Setting> table = {
      {"InternationalPrefix", &ModemSettings::InternationalPrefix},
      {"CallerId", &ModemSettings::CallerId},
      {"CallerIdCommand", &ModemSettings::CallerIdCommand},
  };
  return table;
}

std::string KnownNames() {
  std::string names;
  for (const Setting& setting : SettingTable()) {
    names += (names.empty() ? "" : ", ") + std::string(setting.name);
  }
  return names;
}

[[noreturn]] void Refuse(std::size_t lineNumber, const std::string& problem,
                         const std::string& advice) {
  throw PlatformFailure(std::string(kModemSettingsName) + " line " + std::to_string(lineNumber) +
                        ": " + problem + "; " + advice);
}

// A value with control bytes is refused rather than sent: it would be part of a command line.
bool Printable(const std::string& value) {
  for (char c : value) {
    // Where char is signed, a byte such as 0xC3 would be negative without the cast and be refused
    // as a control byte.
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  }
  return true;
}

void Take(ModemSettings& settings, const Setting& setting, const std::string& value,
          std::size_t lineNumber) {
  if (auto text = std::get_if<std::string ModemSettings::*>(&setting.member)) {
    if (value.size() > kLongestValue || !Printable(value)) {
      Refuse(lineNumber, std::string(setting.name) + " is too long or holds control characters",
             "give at most 30 printable characters");
    }
    settings.*(*text) = value;
    return;
  }
  auto flag = std::get<bool ModemSettings::*>(setting.member);
  // The spelling must match exactly: "On" or an empty value is refused.
  if (value == "on" || value == "yes" || value == "1") {
    settings.*flag = true;
  } else if (value == "off" || value == "no" || value == "0") {
    settings.*flag = false;
  } else {
    Refuse(lineNumber, std::string(setting.name) + " is \"" + (Printable(value) ? value : "?") +
                           "\"", "write on or off");
  }
}

}  // namespace

ModemSettings LoadModemSettings(Files& files) {
  // As for VMODEM.DAT: another user's link would choose the commands sent to the modem.
  RefuseForeignLinks(kModemSettingsName);
  ModemSettings settings;
  if (!files.IsFileOrFail(kModemSettingsName)) return settings;
  std::vector<std::string> lines = files.ReadLines(kModemSettingsName);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = TrimBlanks(lines[i]);
    // The byte-order mark would otherwise become part of the first name. Blanks behind it escaped
    // the first trim, hence the second.
    if (i == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line = TrimBlanks(line.substr(3));
    if (line.empty() || line[0] == '#') continue;
    // Only the first '=' splits, so CallerIdCommand=AT+VCID=1 gives the value AT+VCID=1.
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      Refuse(i + 1, "no '=' in the line", "write Name=value, one of " + KnownNames());
    }
    std::string name = TrimBlanks(line.substr(0, equals));
    std::string value = TrimBlanks(line.substr(equals + 1));
    const Setting* found = nullptr;
    for (const Setting& setting : SettingTable()) {
      if (name == setting.name) found = &setting;
    }
    if (!found) {
      Refuse(i + 1, "no setting \"" + (Printable(name) ? name.substr(0, 30) : "?") + "\"",
             "the settings are " + KnownNames());
    }
    // A name given twice is no error: the later line overwrites the earlier value.
    Take(settings, *found, value, i + 1);
  }
  return settings;
}

}  // namespace bluefern
