// The program without a screen: bluefern --watch listens for incoming calls on the modem
// (modem/modem_listener.h) with the phone book, CALLS.LOG and BLOCKED.TXT of the folder it
// works in, one line a call on standard output, and runs --on-call's command for each call
// that rings. bluefern --calls prints CALLS.LOG.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <optional>
#include <string>

#include "numbers/region.h"
#include "platform/devices/serial_port.h"
#include "platform/files/files.h"

namespace bluefern {

struct WatchRequest {
  std::optional<std::string> onCall;  // the command of --on-call
  std::optional<Region> region;       // where the user dials from, when known
};

// Listens until a stop signal (SIGTERM, SIGINT, SIGHUP), then hangs the modem up, resets it
// and returns 0. A modem that goes away (a USB modem unplugged) is waited for and taken up
// again when it is back, with a message on standard error each time. Returns 1, after saying
// why on standard error, when the settings files cannot be read or the modem cannot be had
// or will not switch caller ID on at the start.
int RunWatch(Files& files, SerialPorts& ports, const WatchRequest& request);

// Prints CALLS.LOG, a call a line, its fields separated by two blanks; 1 when it cannot be
// read.
int PrintCalls(Files& files);

}  // namespace bluefern
