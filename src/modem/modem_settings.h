// The modem settings that VMODEM.DAT's five lines have no room for, in VMODEM.CFG beside it,
// so that VMODEM.DAT keeps its format for every reader of it. The file is written by hand and
// optional: one `Name=value` a line (blanks around the name and the value ignored), blank
// lines and lines starting with '#' skipped; a name it does not know, a line without '=' or a
// bad value stops with the file, the line and what to write instead. Each setting is a typed
// member below with its default; the table in modem_settings.cpp names them.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include <string>

#include "platform/files/files.h"

namespace bluefern {

struct ModemSettings {
  // The digits dialed before a country code, where the user's own plan has no single one or
  // the user's line needs another; empty: the plan's own.
  std::string InternationalPrefix;
  // Whether the program listens for incoming calls and their caller ID.
  bool CallerId = false;
  // What switches the modem's caller-ID report on (modems differ).
  std::string CallerIdCommand = "AT+VCID=1";
};

inline constexpr const char* kModemSettingsName = "VMODEM.CFG";

// The settings of VMODEM.CFG, the defaults for every setting it does not name (all of them
// while there is no such file). Throws PlatformFailure when the file cannot be read, is
// another user's symbolic link, or holds a line it cannot take.
ModemSettings LoadModemSettings(Files& files);

}  // namespace bluefern
