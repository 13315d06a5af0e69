// Listening for incoming calls: the modem's port (VMODEM.DAT names it) kept open, the modem
// reset and its caller-ID report switched on (VMODEM.CFG's CallerIdCommand), its lines read
// into the call they tell of, and a blocked call answered and hung up at once. With a screen
// or without one (bluefern --watch), the same conversation with the modem.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include <cstdint>
#include <string>
#include <vector>

#include "modem/caller_id.h"
#include "modem/incoming_call.h"
#include "modem/modem_params.h"
#include "modem/modem_settings.h"
#include "platform/clock.h"
#include "platform/devices/serial_port.h"

namespace bluefern {

// How long the modem may take to answer a command before it counts as not answering.
inline constexpr int kModemAnswerLimitMs = 3000;

// What one look at the modem found.
struct Heard {
  std::vector<CallStep> steps;     // what each report, and the time passed, did to the call
  std::vector<std::string> noise;  // lines that could not be read, said in words
  bool gone = false;               // the device went away: Start again once it is back
};

class ModemListener {
 public:
  ModemListener(SerialPorts& ports, Clock& clock) : ports_(ports), clock_(clock) {}

  // Opens the port of params kept open, sends the reset command and then CallerIdCommand,
  // each waited on for OK. Throws PlatformFailure naming the device and what to do when the
  // port cannot be had, the modem does not answer within kModemAnswerLimitMs or refuses a
  // command (then the port is closed again).
  void Start(const ModemParams& params, const ModemSettings& settings);
  bool Started() const { return line_ != nullptr; }
  const std::string& Device() const { return device_; }

  // Reads what the modem sent, waiting up to waitMs for it (0: no wait; a stop signal ends
  // the wait), and feeds it to the call. Pre: Started.
  Heard Listen(int waitMs);
  // How long a wait may last before the call has something to say; -1: as long as wished.
  int MsUntilDue() const;
  const IncomingCall& Call() const { return call_; }

  // Takes the call off the line with BlockAnswer and puts it down with BlockHangUp.
  void Block(const ModemSettings& settings);
  // Sends the reset command and the caller-ID command again, after a dialing reset the modem.
  void Reinitialise(const ModemParams& params, const ModemSettings& settings);
  // Hangs up (BlockHangUp), resets the modem and closes the port; quietly where the device is
  // gone. Idempotent.
  void Stop(const ModemParams& params, const ModemSettings& settings);
  // Closes the port without a word to the modem (it went away).
  void Drop();

 private:
  // Sends command + CR and waits for OK; ERROR or silence throws with advice.
  void Command(const std::string& command, const std::string& advice);
  void Feed(const std::string& bytes, Heard& heard);
  // Waits up to limitMs for OK (or, unless okOnly, any word of the modem's); false without.
  bool AwaitAnswer(int limitMs, bool okOnly);

  SerialPorts& ports_;
  Clock& clock_;
  SerialLine* line_ = nullptr;
  std::string device_;
  ModemLines lines_;
  std::vector<std::string> pending_;  // lines read while a command's answer was waited for
  IncomingCall call_;
};

}  // namespace bluefern
