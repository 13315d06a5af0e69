// The serial lines on a pseudo-terminal: which settings can be made, what a line opens at,
// the lock against a second user, and a device that is no terminal.
#include "platform/devices/serial_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/failure.h"
#include "pty_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::PseudoTerminal;

// Unwraps the optional from Checked for the tests below. A refused pair throws here, so a mistake
// in a test's own numbers ends that test instead of reading an empty optional.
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
  // Ports 1 and 2 are accepted, 0, 3 and -1 are not. 1201 and 4000001 lie one above an offered
  // speed, so a check that rounded to the nearest speed or tested only a range would fail.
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
  // Equal neighbours would pass too: this checks the order, not that each speed is listed once.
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
    // The mask keeps the bits for character size, parity, stop bits and flow control. Equality
    // with CS8 | CLOCAL therefore also demands that PARENB, CSTOPB and CRTSCTS are clear.
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL),
              static_cast<tcflag_t>(CS8 | CLOCAL));
    line->Write("AT\r");
    line->Close();
    // Read after Close, so bytes written just before closing must still arrive, with the carriage
    // return unchanged.
    EXPECT_EQ(pty.Received(), "AT\r");
  }
}

TEST(SerialPortTest, SecondOpenOfOneDeviceFailsUntilTheFirstCloses) {
  PseudoTerminal pty;
  SerialPorts ports;
  ports.SetDevice(1, pty.SlavePath());
  // Both ports name one device, so the refusal has to go by the device and not by the port number.
  ports.SetDevice(2, pty.SlavePath());
  std::unique_ptr<SerialLine> first = ports.Open(Line(1, 9600));
  try {
    ports.Open(Line(2, 9600));
    ADD_FAILURE() << "the second open succeeded";
  } catch (const PlatformFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find(pty.SlavePath()), std::string::npos);
  }
  // The object lives on to the end of the test, so Close itself must release the lock, not the
  // destructor.
  first->Close();
  EXPECT_NO_THROW(ports.Open(Line(2, 9600))->Close());
}

TEST(SerialPortTest, ADeviceThatIsNoTerminalFails) {
  testing::ScratchDirectory dir;
  testing::WriteText("plain-file", "");
  SerialPorts ports;
  ports.SetDevice(1, dir.Path() + "/plain-file");
  EXPECT_THROW(ports.Open(Line(1, 1200)), PlatformFailure);
  // The refused open must not have written anything into the file.
  EXPECT_EQ(testing::ReadBytes("plain-file").size(), 0u);
}

}  // namespace
}  // namespace bluefern
