// A pseudo-terminal standing in for a modem's serial port: the program opens the slave's
// path, the test reads what was sent from the master and the line settings from the slave.
#pragma once

#include <termios.h>

#include <string>

namespace bluefern::testing {

class PseudoTerminal {
 public:
  // Opens a pty whose slave starts with settings far from 8N1 without handshake (7 data
  // bits, even parity, 2 stop bits, RTS/CTS, no CLOCAL, 38400), so that the ones read back
  // show what the program set.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  // Everything sent so far: reads the master until nothing more comes within waitMs.
  std::string Received(int waitMs = 200);
  // Reads the master until what came ends with (or holds) want, or limitMs pass; returns it.
  std::string ReceivedUntil(const std::string& want, int limitMs = 10000);
  // Sends bytes to the program, as the modem would.
  void Send(const std::string& bytes);
  // The slave's line settings now.
  termios Settings() const;
  // Stops the line, so that a later writer stalls.
  void Stall();
  // Closes the master: the slave's reader sees the line hung up, as when a USB modem is
  // unplugged.
  void HangUp();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace bluefern::testing
