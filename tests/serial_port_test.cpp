// The serial lines on a pseudo-terminal: which settings can be made, what a line opens at,
// the lock against a second user, and a device that is no terminal.
#include "platform/devices/serial_port.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/devices/uucp_lock.h"
#include "platform/failure.h"
#include "pty_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::PseudoTerminal;

LineSettings Line(int port, int bitsPerSecond) {
  std::optional<LineSettings> settings = LineSettings::Checked(port, bitsPerSecond);
  if (!settings) throw std::logic_error("not a line the test can open");
  return *settings;
}

TEST(SerialPortTest, SettingsAreMadeOnlyForPortsThereAreAtSpeedsTheyOffer) {
  struct Case {
    int port, bitsPerSecond;
    bool made;
  };
  const Case cases[] = {
      {1, 1200, true},  {2, 115200, true},   {1, 50, true},       {2, 4000000, true},
      {0, 1200, false}, {3, 1200, false},    {-1, 1200, false},   {1, 1000, false},
      {1, 0, false},    {1, -1200, false},   {1, 4000001, false}, {1, 1201, false},
  };
  for (const Case& c : cases) {
    std::optional<LineSettings> settings = LineSettings::Checked(c.port, c.bitsPerSecond);
    EXPECT_EQ(settings.has_value(), c.made) << c.port << " at " << c.bitsPerSecond;
    if (settings) {
      EXPECT_EQ(settings->Port(), c.port);
      EXPECT_EQ(settings->BitsPerSecond(), c.bitsPerSecond);
    }
  }
  // The speeds a user is told about, slowest first.
  const std::vector<int>& speeds = LineSpeeds();
  EXPECT_TRUE(std::is_sorted(speeds.begin(), speeds.end()));
  for (int promised : {300, 1200, 2400, 9600, 19200, 38400, 57600, 115200}) {
    EXPECT_TRUE(OffersLineSpeed(promised)) << promised;
  }
}

TEST(SerialPortTest, OpensRawEightNOneAtTheSpeed) {
  struct Case {
    int bitsPerSecond;
    speed_t code;
  };
  const Case cases[] = {{300, B300},       {1200, B1200},       {2400, B2400},
                        {9600, B9600},     {57600, B57600},     {115200, B115200},
                        {230400, B230400}, {4000000, B4000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitsPerSecond);
    PseudoTerminal pty;
    SerialPorts ports;
    ports.SetDevice(1, pty.SlavePath());
    std::unique_ptr<SerialLine> line = ports.Open(Line(1, c.bitsPerSecond));
    termios t = pty.Settings();
    EXPECT_EQ(cfgetospeed(&t), c.code);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL),
              static_cast<tcflag_t>(CS8 | CLOCAL));
    line->Write("AT\r");
    line->Close();
    EXPECT_EQ(pty.Received(), "AT\r");
  }
}

TEST(SerialPortTest, SecondOpenOfOneDeviceFailsUntilTheFirstCloses) {
  PseudoTerminal pty;
  SerialPorts ports;
  ports.SetDevice(1, pty.SlavePath());
  ports.SetDevice(2, pty.SlavePath());
  std::unique_ptr<SerialLine> first = ports.Open(Line(1, 9600));
  try {
    ports.Open(Line(2, 9600));
    ADD_FAILURE() << "the second open succeeded";
  } catch (const PlatformFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find(pty.SlavePath()), std::string::npos);
  }
  first->Close();
  EXPECT_NO_THROW(ports.Open(Line(2, 9600))->Close());
}

TEST(SerialPortTest, TheSystemsLockFileNamesTheHolderAndAStaleOneIsTakenOver) {
  EXPECT_EQ(UucpLockName("/dev/ttyUSB0"), "LCK..ttyUSB0");
  EXPECT_EQ(UucpLockName("/dev/pts/5"), "LCK..pts_5");
  testing::ScratchDirectory dir;
  PseudoTerminal pty;
  SerialPorts ports;
  ports.SetLockDirectory(dir.Path());
  ports.SetDevice(1, pty.SlavePath());
  const std::string lock = dir.Path() + "/" + UucpLockName(pty.SlavePath());
  // Held by a live process (pid 1, always there): refused, naming it and the file.
  testing::WriteText(lock, "         1\n");
  try {
    ports.Open(Line(1, 9600));
    ADD_FAILURE() << "opened a port another program holds";
  } catch (const PlatformFailure& failure) {
    std::string what = failure.what();
    EXPECT_NE(what.find("process 1 "), std::string::npos) << what;
    EXPECT_NE(what.find(lock), std::string::npos) << what;
  }
  EXPECT_EQ(testing::ReadBytes(lock).size(), 11u);
  // Left by a process that has ended, or holding garbage: taken over, then removed on close.
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  for (std::string stale : {std::to_string(child) + "\n", std::string("garbage")}) {
    testing::WriteText(lock, stale);
    std::unique_ptr<SerialLine> line = ports.Open(Line(1, 9600));
    std::vector<std::uint8_t> held = testing::ReadBytes(lock);
    EXPECT_EQ(std::string(held.begin(), held.end()),
              std::string(10 - std::to_string(::getpid()).size(), ' ') +
                  std::to_string(::getpid()) + "\n");
    line->Close();
    EXPECT_FALSE(std::filesystem::exists(lock));
  }
}

TEST(SerialPortTest, AListenedPortReadsWhatTheModemSaysAndLendsItselfToDialing) {
  testing::ScratchDirectory dir;
  auto pty = std::make_unique<PseudoTerminal>();
  SerialPorts ports;
  ports.SetLockDirectory(dir.Path());
  ports.SetDevice(1, pty->SlavePath());
  SerialLine& line = ports.Listen(Line(1, 9600));
  EXPECT_EQ(&ports.Listen(Line(1, 9600)), &line);
  line.Write("ATZ\r");
  EXPECT_EQ(pty->ReceivedUntil("ATZ\r"), "ATZ\r");
  pty->Send("RING\r\n");
  std::string heard;
  while (heard.size() < 6) heard += line.Read(1000).bytes;
  EXPECT_EQ(heard, "RING\r\n");
  // Dialing goes out on the same open device, which stays open and locked after.
  std::unique_ptr<SerialLine> dial = ports.Open(Line(1, 9600));
  dial->Write("ATDT5550100\r");
  dial->Close();
  EXPECT_EQ(pty->ReceivedUntil("ATDT5550100\r"), "ATDT5550100\r");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/" + UucpLockName(pty->SlavePath())));
  // The modem's side closed (a USB modem unplugged): the read says the device is gone.
  pty.reset();
  SerialInput input;
  while (!input.gone) input = line.Read(1000);
  ports.StopListening();
  EXPECT_EQ(ports.Listening(), nullptr);
}

TEST(SerialPortTest, ADeviceThatIsNoTerminalFails) {
  testing::ScratchDirectory dir;
  testing::WriteText("plain-file", "");
  SerialPorts ports;
  ports.SetDevice(1, dir.Path() + "/plain-file");
  EXPECT_THROW(ports.Open(Line(1, 1200)), PlatformFailure);
  EXPECT_EQ(testing::ReadBytes("plain-file").size(), 0u);
}

}  // namespace
}  // namespace bluefern
