/*
 * Opens a serial device for output only, sets it to raw 8N1 at a chosen speed, and writes bytes to
 * it with bounded waits. Port and speed are first checked by LineSettings::Checked;
 * SerialPorts::Open then looks up the device path, locks the device, applies the settings and
 * reads them back before handing over a SerialLine. That object owns the descriptor: Write sends
 * through it, and Close lets queued output drain before releasing it. Destroying a line that is
 * still open drops its queued output instead. Device failures surface as PlatformFailure, a stop
 * signal during a write as QuitRequested.
 */
#include "platform/devices/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/devices/bounded_write.h"
#include "platform/failure.h"
#include "platform/stop_signals.h"

namespace bluefern {
namespace {

// Pairs a plain rate with its termios constant, since a speed_t need not equal the number of bits
// per second.
struct Speed {
  int bitsPerSecond;
  speed_t code;
};

// The line speeds termios offers, slowest first; 0 (hang up) is not a speed.
constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

std::optional<speed_t> SpeedCode(int bitsPerSecond) {
  for (const Speed& speed : kSpeeds) {
    // Only an exact match counts: 9600 gives B9600, while 9601 gives nothing rather than the
    // nearest speed.
    if (speed.bitsPerSecond == bitsPerSecond) return speed.code;
  }
  return std::nullopt;
}

[[noreturn]] void Fail(const std::string& device, const std::string& why) {
  throw PlatformFailure("serial port " + device + ": " + why);
}

[[noreturn]] void FailErrno(const std::string& device, const std::string& what) {
  // errno is read here, so call this directly after the failed call, with nothing between that
  // could change it.
  Fail(device, what + ": " + std::strerror(errno));
}

std::string FramingText(Framing framing) {
  switch (framing) {
    case Framing::k8N1:
      return "8 data bits, no parity, 1 stop bit, no handshake";
  }
  return "";
}

// The settings that must read back as set: raw 8N1 at the speed, no handshake, no carrier
// wait.
bool SettingsTook(const termios& want, const termios& got) {
  // Only these bits are compared, so a driver that alters other flags is still accepted. If 115200
  // was asked for and the device stayed at 9600, the output speeds differ and the result is false.
  constexpr tcflag_t kControl = CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL;
  constexpr tcflag_t kInput = IXON | IXOFF | IXANY;
  return (got.c_cflag & kControl) == (want.c_cflag & kControl) &&
         (got.c_iflag & kInput) == (want.c_iflag & kInput) &&
         (got.c_oflag & OPOST) == (want.c_oflag & OPOST) && cfgetospeed(&got) == cfgetospeed(&want);
}

}  // namespace

const std::vector<int>& LineSpeeds() {
  // Built once, at the first call, in the table's order; the returned reference stays valid
  // afterwards.
  static const std::vector<int> speeds = [] {
    std::vector<int> list;
    for (const Speed& speed : kSpeeds) list.push_back(speed.bitsPerSecond);
    return list;
  }();
  return speeds;
}

bool OffersLineSpeed(int bitsPerSecond) { return SpeedCode(bitsPerSecond).has_value(); }

std::optional<LineSettings> LineSettings::Checked(int port, int bitsPerSecond, Framing framing) {
  // Open relies on both checks: it indexes devices_ by port and dereferences the speed's code
  // without testing either again.
  if (port < 1 || port > kSerialPortCount || !OffersLineSpeed(bitsPerSecond)) return std::nullopt;
  return LineSettings(port, bitsPerSecond, framing);
}

SerialLine::SerialLine(std::string device, int fd) : device_(std::move(device)), fd_(fd) {}

SerialLine::~SerialLine() {
  // Close leaves fd_ at -1, so a line already closed is not released twice. Otherwise the flush
  // comes before close, which could wait for output still queued.
  if (fd_ < 0) return;
  ::tcflush(fd_, TCOFLUSH);
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
}

void SerialLine::Write(std::string_view bytes) {
  if (fd_ < 0) Fail(device_, "written after it was closed");
  switch (WriteWithin(fd_, bytes, kSerialWriteLimitMs)) {
    case WriteOutcome::kDone:
      return;
    case WriteOutcome::kTimedOut:
      Fail(device_, "stalled: output not taken within " +
                        std::to_string(kSerialWriteLimitMs / 1000) + " seconds");
    case WriteOutcome::kHungUp:
      Fail(device_, "hung up or went away");
    case WriteOutcome::kFailed:
      FailErrno(device_, "cannot write");
    case WriteOutcome::kStopped:
      // A stop is not a device failure, so it travels as its own exception type. The line stays
      // open here, as after a failed write.
      throw QuitRequested{};
  }
}

void SerialLine::Close() {
  if (fd_ < 0) return;
  const SteadyClock::time_point deadline = DeadlineIn(kSerialDrainLimitMs);
  int queued = 0;
  // Ends when the queue is empty, the limit passes, a stop signal comes or the count cannot be
  // read. If the first ioctl fails, queued is still 0 and nothing is flushed below.
  while (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 && MsLeft(deadline) > 0 &&
         !StopRequested()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Whatever did not drain in time would make close() wait without a limit on some drivers.
  // Only then: a flush also throws away what a pseudo-terminal's other side has not read.
  if (queued > 0) ::tcflush(fd_, TCOFLUSH);
  ::ioctl(fd_, TIOCNXCL);
  int fd = fd_;
  // Cleared before close, so that the destructor does not close the same number again if the
  // failure below throws. EINTR counts as closed, because Linux has released the descriptor by
  // then.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) FailErrno(device_, "cannot close");
}

void SerialPorts::SetDevice(int port, std::string path) {
  if (port < 1 || port > kSerialPortCount)
    throw PlatformFailure("there is no serial port " + std::to_string(port));
  // Ports count from 1, so port 1 is devices_[0]. The path is not opened or tested until Open.
  devices_[port - 1] = std::move(path);
}

const std::string& SerialPorts::Device(int port) const {
  if (port < 1 || port > kSerialPortCount)
    throw PlatformFailure("there is no serial port " + std::to_string(port));
  return devices_[port - 1];
}

std::unique_ptr<SerialLine> SerialPorts::Open(const LineSettings& settings) {
  const std::string& device = devices_[settings.Port() - 1];
  const speed_t speed = *SpeedCode(settings.BitsPerSecond());  // Checked made sure of it
  const std::string shownSettings =
      std::to_string(settings.BitsPerSecond()) + " bits per second, " +
      FramingText(settings.LineFraming());

  // Without O_NONBLOCK the open would wait for carrier unless CLOCAL happened to be set.
  int fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) FailErrno(device, "cannot open");
  // From here line owns fd, so every throw below also closes it.
  auto line = std::make_unique<SerialLine>(device, fd);
  if (!::isatty(fd)) Fail(device, "is not a serial device");
  // LOCK_NB makes a lock held elsewhere fail at once instead of waiting. The lock only stops
  // programs that also use flock; TIOCEXCL below makes later opens by ordinary users fail.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) Fail(device, "is in use by another program");
    FailErrno(device, "cannot lock");
  }
  if (::ioctl(fd, TIOCEXCL) != 0) FailErrno(device, "cannot take for this program alone");

  // Starts from the device's current settings, so that whatever is not changed below keeps its
  // value.
  termios wanted{};
  if (::tcgetattr(fd, &wanted) != 0) FailErrno(device, "cannot read its settings");
  ::cfmakeraw(&wanted);
  // cfmakeraw leaves the stop bits, the hardware handshake and the modem-control lines alone.
  wanted.c_cflag &= ~(CSTOPB | CRTSCTS | PARENB | CSIZE);
  switch (settings.LineFraming()) {
    case Framing::k8N1:
      wanted.c_cflag |= CS8;
      break;
  }
  wanted.c_cflag |= CLOCAL;
  // Of these three, cfmakeraw clears only IXON.
  wanted.c_iflag &= ~(IXON | IXOFF | IXANY);
  // These calls change only the structure; the device gets the speed from tcsetattr.
  if (::cfsetospeed(&wanted, speed) != 0 || ::cfsetispeed(&wanted, speed) != 0) {
    FailErrno(device, "cannot take " + shownSettings);
  }
  // TCSADRAIN and TCSAFLUSH would wait for output without any limit.
  if (::tcsetattr(fd, TCSANOW, &wanted) != 0) FailErrno(device, "cannot be set up");
  termios back{};
  if (::tcgetattr(fd, &back) != 0) FailErrno(device, "cannot read its settings back");
  // tcsetattr succeeds when any one of the changes took.
  if (!SettingsTook(wanted, back)) Fail(device, "did not take " + shownSettings);
  return line;
}

}  // namespace bluefern
