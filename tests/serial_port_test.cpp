// The serial channel on a pseudo-terminal: which channel texts open, at what settings, the
// lock against a second user, and that nothing of the text reaches the device path.
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "pty_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::PseudoTerminal;

TEST(SerialPortTest, ChannelTextsOpenOnlyAsCommPortSpeedN81) {
  struct Case {
    std::string channel;
    speed_t speed;  // B0: the open fails
  };
  const Case cases[] = {
      {"COM1:1200,N,8,1", B1200},    {"COM1:300,N,8,1", B300},
      {"COM1:2400,N,8,1", B2400},    {"COM1:115200,N,8,1", B115200},
      {"COM1:1000,N,8,1", B0},       {"COM1:0,N,8,1", B0},
      {"COM1:,N,8,1", B0},           {"COM1:01200,N,8,1", B0},
      {"COM1: 1200,N,8,1", B0},      {"COM1:1200 ,N,8,1", B0},
      {"COM1:1200,E,7,1", B0},       {"COM1:1200,N,8,1,RS", B0},
      {"COM0:1200,N,8,1", B0},       {"COM3:1200,N,8,1", B0},
      {"COM11:1200,N,8,1", B0},      {"COM 1:1200,N,8,1", B0},
      {"COM1,N,8,1:1200,N,8,1", B0}, {"COM/dev/null:1200,N,8,1", B0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    PseudoTerminal pty;
    SerialPorts ports;
    ports.SetDevice(1, pty.SlavePath());
    if (c.speed == B0) {
      EXPECT_THROW(ports.OpenChannel(c.channel), PlatformFailure);
      continue;
    }
    std::unique_ptr<SerialLine> line = ports.OpenChannel(c.channel);
    termios t = pty.Settings();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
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
  std::unique_ptr<SerialLine> first = ports.OpenChannel("COM1:9600,N,8,1");
  try {
    ports.OpenChannel("COM2:9600,N,8,1");
    ADD_FAILURE() << "the second open succeeded";
  } catch (const PlatformFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find(pty.SlavePath()), std::string::npos);
  }
  first->Close();
  EXPECT_NO_THROW(ports.OpenChannel("COM2:9600,N,8,1")->Close());
}

TEST(SerialPortTest, ADeviceThatIsNoTerminalFails) {
  testing::ScratchDirectory dir;
  testing::WriteText("plain-file", "");
  SerialPorts ports;
  ports.SetDevice(1, dir.Path() + "/plain-file");
  EXPECT_THROW(ports.OpenChannel("COM1:1200,N,8,1"), PlatformFailure);
  EXPECT_EQ(testing::ReadBytes("plain-file").size(), 0u);
}

}  // namespace
}  // namespace bluefern
