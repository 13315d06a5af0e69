#include "pty_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <stdexcept>

namespace bluefern::testing {

PseudoTerminal::PseudoTerminal() {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  slavePath_ = name;
  termios t{};
  tcgetattr(slave_, &t);
  t.c_cflag &= ~(CSIZE | CLOCAL);
  t.c_cflag |= CS7 | PARENB | CSTOPB | CRTSCTS;
  t.c_iflag |= IXON | IXOFF;
  t.c_oflag |= OPOST | ONLCR;
  cfsetospeed(&t, B38400);
  cfsetispeed(&t, B38400);
  tcsetattr(slave_, TCSANOW, &t);
}

PseudoTerminal::~PseudoTerminal() {
  close(master_);
  close(slave_);
}

std::string PseudoTerminal::Received(int waitMs) {
  std::string bytes;
  for (;;) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0 || !(ready.revents & POLLIN)) return bytes;
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

termios PseudoTerminal::Settings() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

std::size_t PseudoTerminal::Fill() {
  // Raw, so that the bytes arrive at the master as they are.
  termios t = Settings();
  cfmakeraw(&t);
  tcsetattr(slave_, TCSANOW, &t);
  int flags = fcntl(slave_, F_GETFL);
  fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
  const std::string block(1024, 'x');
  std::size_t total = 0;
  for (;;) {
    ssize_t put = write(slave_, block.data(), block.size());
    if (put <= 0) break;
    total += static_cast<std::size_t>(put);
  }
  fcntl(slave_, F_SETFL, flags);
  return total;
}

}  // namespace bluefern::testing
