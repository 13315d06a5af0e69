#include "pty_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace bluefern::testing {

PseudoTerminal::PseudoTerminal() {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  slavePath_ = name;
  // A program the test starts must not hold the modem's side open: it would never see the
  // device go away.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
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

void PseudoTerminal::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

PseudoTerminal::~PseudoTerminal() {
  if (master_ >= 0) close(master_);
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

std::string PseudoTerminal::ReceivedUntil(const std::string& want, int limitMs) {
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (bytes.find(want) == std::string::npos) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0) break;
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, left) <= 0 || !(ready.revents & POLLIN)) continue;
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

void PseudoTerminal::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(master_, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) throw std::runtime_error("cannot write to the pty's master");
    done += static_cast<std::size_t>(wrote);
  }
}

termios PseudoTerminal::Settings() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

void PseudoTerminal::Stall() {
  // A stopped terminal takes no output (as after XOFF), so writes to it wait for room that
  // never comes. Filling the buffers instead is not dependable: the kernel keeps making room
  // as it moves bytes on to the master's side.
  tcflow(slave_, TCOOFF);
}

}  // namespace bluefern::testing
