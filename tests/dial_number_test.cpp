// Dialing end to end on a pseudo-terminal: scripted keys and clicks in, the bytes the modem
// would receive and the line settings out.
#include <gtest/gtest.h>

#include <fstream>

#include "pty_support.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::NumberedEntry;
using testing::PseudoTerminal;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::Shot;
using testing::WriteText;

// A one-entry phone book whose Phone field holds exactly these 14 bytes (blank-padded).
void WritePhone(const std::string& phone) {
  PhoneRecord record = NumberedEntry(1);
  std::string field = phone;
  field.resize(14, ' ');
  std::copy(field.begin(), field.end(), record.Phone.begin());
  std::ofstream out("VEDIROZ.DAT", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(record.Bytes().data()), kRecordBytes);
}

// Selects the one entry, dials, ends the wait with a key; a second D would dial again only
// if that key reached the command loop (it would select the entry again).
const char* kDialThenKey = "key Up\nkey D\nshot dial.ppm\nkey Up\nkey D\nshot after.ppm\nkey Esc\n";

TEST(DialNumberTest, DefaultsSendDialThenResetAt1200EightNOne) {
  ScratchDirectory dir;
  PseudoTerminal pty;
  WritePhone("555-123");
  ASSERT_EQ(RunHeadless(kDialThenKey, "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}), 0);
  EXPECT_EQ(pty.Received(), "ATDT555-123;H2M0\rATZ\r");
  termios t = pty.Settings();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);

  Shot dial("dial.ppm");
  EXPECT_EQ(dial.Pixel(75, 200), 6);  // the brown box
  Shot after("after.ppm");
  EXPECT_NE(after.Pixel(75, 200), 6);  // the main screen repainted over it
}

TEST(DialNumberTest, NumbersAreTrimmedAndControlBytesLeftOut) {
  struct Case {
    std::string phone;
    std::string sent;
  };
  const Case cases[] = {
      {"  555-123", "ATDT555-123;H2M0\rATZ\r"},
      {"", "ATDT;H2M0\rATZ\r"},
      {std::string(14, '\0'), "ATDT;H2M0\rATZ\r"},
      {"555\rATH1\x7f", "ATDT555ATH1;H2M0\rATZ\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("phone \"" + c.phone + "\"");
    ScratchDirectory dir;
    PseudoTerminal pty;
    WritePhone(c.phone);
    ASSERT_EQ(RunHeadless(kDialThenKey, "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}), 0);
    EXPECT_EQ(pty.Received(), c.sent);
  }
}

TEST(DialNumberTest, TrimmedNumberIsShownInTheBox) {
  ScratchDirectory dir;
  PseudoTerminal pty;
  WritePhone("   555-123");
  ASSERT_EQ(RunHeadless(kDialThenKey, "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}), 0);
  Shot dial("dial.ppm");
  // "5" drawn tall at (260, 210): its glyph rows doubled, in black on the brown face.
  int black = 0;
  for (int y = 210; y < 226; ++y)
    for (int x = 260; x < 268; ++x) black += dial.Pixel(x, y) == 0;
  EXPECT_GT(black, 0);
  EXPECT_EQ(dial.Pixel(170 + 10 * 8 + 5, 212), 6);  // nothing between "Dialing:" and the number
}

TEST(DialNumberTest, SecondPortAt9600) {
  ScratchDirectory dir;
  PseudoTerminal one, two;
  WritePhone("555-123");
  WriteText("VMODEM.DAT", "2\r\n9600\r\nATD\r\n;\r\nATH\r\n");
  ASSERT_EQ(RunHeadless(kDialThenKey, "2024-03-05 21:41:07",
                        {"--com1", one.SlavePath(), "--com2", two.SlavePath()}),
            0);
  EXPECT_EQ(one.Received(), "");
  EXPECT_EQ(two.Received(), "ATD555-123;\rATH\r");
  termios t = two.Settings();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
}

}  // namespace
}  // namespace bluefern
