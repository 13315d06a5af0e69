// The modem's five settings (port, speed, dial prefix, dial suffix, reset command) and their
// file VMODEM.DAT: five text lines in that order, the defaults while the file is missing.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include <optional>
#include <string>

#include "platform/files/files.h"
#include "platform/devices/serial_port.h"

namespace bluefern {

struct ModemParams {
  std::string CommPort;
  std::string BaudRate;
  std::string DialPrefix;
  std::string DialSuffix;
  std::string ResetCommand;
};

inline constexpr const char* kModemParamsName = "VMODEM.DAT";
inline constexpr const char* kModemScratchName = "temp.tmp";
// The longest prefix, suffix or reset command: the dialog's 30-cell fields.
inline constexpr std::size_t kModemCommandWidth = 30;

// What every reader uses while VMODEM.DAT does not exist.
ModemParams DefaultModemParams();

// -1 when a file (not a directory) of that name exists, 0 when not. An empty name or one
// longer than 64 characters gives 0; an error while testing gives 0 too.
int FileExists(Files& files, const std::string& name);

// The five values from VMODEM.DAT, or the defaults when there is no such file. Lines may end
// with CR LF, LF or CR alone, and a UTF-8 byte-order mark at the start is skipped, as a file
// edited by hand may have them; port and speed lose the blanks around them, the
// commands are taken whole. Throws PlatformFailure when the file cannot be looked for (rather
// than taking the defaults), has fewer than five lines, holds a prefix, suffix or reset
// command longer than 30 characters, cannot be read, or is a symbolic link that belongs to
// another user (platform/files/link_trust.h).
void LoadModemParams(Files& files, ModemParams& params);

// Replaces VMODEM.DAT, crash-safe, with the five values, blanks trimmed at both ends, each
// line ended by CR LF. Another user's symbolic link there is refused, as Load does.
void SaveModemParams(Files& files, const ModemParams& params);

// How many digits the fastest line speed has: the width of the dialog's Baud Rate field.
std::size_t SpeedDigits();

struct LineCheck {
  std::optional<LineSettings> settings;
  // When there are none: which value is wrong, what is wrong with it ("no port \"0\"") and
  // what to give instead ("CommPort is 1 or 2"), in words for the user.
  std::string ModemParams::*wrong = nullptr;
  std::string problem;
  std::string advice;
};
// CommPort and BaudRate as line settings (8 data bits, no parity, 1 stop bit): the port must
// be 1 or 2, the speed written exactly as one the ports offer (LineSpeeds()).
LineCheck CheckLine(const ModemParams& params);

}  // namespace bluefern
