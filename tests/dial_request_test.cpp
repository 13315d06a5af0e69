// Numbers handed in from outside: plain numbers and tel: links turned into what the modem
// dials, or refused; and --dial end to end on a pseudo-terminal, without the phone book.
#include "modem/dial_request.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pty_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::PseudoTerminal;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::Shot;
using testing::WritePhoneBook;
using testing::WriteText;

// Plain numbers keep their punctuation and lose just the blanks around them. In a tel: link,
// dashes, dots and brackets go, an ext parameter follows the number after a comma, and a
// phone-context that starts with + goes in front.
TEST(DialRequestTest, AcceptedNumbersAndLinks) {
  struct Case {
    std::string text;
    std::string number;
  };
  // Worked through: "tel:555-0123;EXT=12;phone-context=+1" becomes 5550123, then +15550123 with
  // the context, then "+15550123,12". A domain as context adds nothing, and neither does isub.
  // Escaped blanks in a link are decoded and stay, unlike its dashes. "+49 (0)30 1234
  // 5678,1234567" is exactly 27 characters; its 13 digits before the comma and 7 after it show
  // that the limit of 15 digits is not applied to the two together.
  const Case cases[] = {
      {"555-0123", "555-0123"},
      {"  555 0123  ", "555 0123"},
      {"(201) 555-0123", "(201) 555-0123"},
      {"9,555-0123w12", "9,555-0123w12"},
      {"*67 555.0123#", "*67 555.0123#"},
      {"t5550123p9", "t5550123p9"},
      // An extension and a keypad word, as the Phone field takes them.
      {"555-0123 x123", "555-0123 x123"},
      {"555-0123 ext. 123", "555-0123 ext. 123"},
      {"1-800-FLOWERS", "1-800-FLOWERS"},
      {"12345678901234", "12345678901234"},
      // Longer than Phone, as long as the dialing box shows.
      {"tel:+1-212-555-0100;ext=1234", "+12125550100,1234"},
      {"+49 (0)30 1234 5678,1234567", "+49 (0)30 1234 5678,1234567"},
      {"tel:+1-201-555-0123", "+12015550123"},
      {"TEL:+1.201.555.0123", "+12015550123"},
      {"Tel://555-0123", "5550123"},
      {"tel:(201)555-0123;phone-context=+1", "+12015550123"},
      {"tel:7042;phone-context=example.com", "7042"},
      {"tel:+12015550123;isub=123", "+12015550123"},
      {"tel:555-0123;ext=12", "5550123,12"},
      {"tel:555-0123;EXT=12;phone-context=+1", "+15550123,12"},
      {"tel:+49%2030%20123", "+49 30 123"},
      {"tel:+1-201-555-0123-45", "+1201555012345"},
  };
  for (const Case& c : cases) {
    DialRequest request = ParseDialRequest(c.text);
    EXPECT_TRUE(request.accepted) << c.text << ": " << request.problem;
    EXPECT_EQ(request.number, c.number) << c.text;
  }
}

TEST(DialRequestTest, RefusedNumbersSayWhy) {
  struct Case {
    std::string text;
    std::string says;
  };
  // Several cases sit one step past a limit: 16 digits against 15, and 28 characters against 27.
  // Length is that of the converted number: "+12125550100" is 12, the comma 1 and the extension
  // 15, which makes 28. Escapes do not hide a character: %0D is a carriage return, which would end
  // the dial command and leave ATH to be read as the next one.
  const Case cases[] = {
      {"", "no number"},
      {"   ", "no number"},
      {"tel:", "no number"},
      {"tel:;ext=12", "no number"},
      {"555-CALL1", "the letter C among digits"},
      {"212-555-O100", "the letter O among digits is no keypad word"},
      {"555;ATH", "\";\" is no part of a phone number"},
      {"555\rATZ", "a control character is no part"},
      {"tel:555%0DATH", "not a phone number"},
      {"---", "no digits to dial"},
      {"x123", "an extension with no number before it"},
      {"ext. 123", "an extension with no number before it"},
      {"++49 30 1234567", "a + stands only once"},
      {"1234567890123456", "16 digits, more than the 15"},
      {"tel:555%2", "broken %-escape"},
      {"tel:555%zz1", "broken %-escape"},
      {"+49 (0)30 1234 5678,12345678", "longer than the 27 characters the dialing box shows"},
      {"tel:+1-212-555-0100;ext=123456789012345", "longer than the 27 characters"},
      {"mailto:ada@example.com", "not a phone number"},
  };
  for (const Case& c : cases) {
    DialRequest request = ParseDialRequest(c.text);
    EXPECT_FALSE(request.accepted) << c.text << " gave " << request.number;
    // Matches a fragment, so the wording around it may change without breaking the test.
    EXPECT_NE(request.problem.find(c.says), std::string::npos) << c.text << ": " << request.problem;
  }
}

TEST(DialRequestTest, DialsOverTheScreenWithoutThePhoneBook) {
  // The option with its value and the bare link as sole argument must behave alike.
  for (const std::vector<std::string>& how :
       {std::vector<std::string>{"--dial", "tel:555-0123;ext=7"},
        std::vector<std::string>{"tel:555-0123;ext=7"}}) {
    SCOPED_TRACE(how.front());
    ScratchDirectory dir;
    PseudoTerminal pty;
    std::vector<std::string> args = how;
    args.insert(args.end(), {"--com1", pty.SlavePath()});
    // No Esc follows the key that ends the wait, unlike in the scripts that dial from the main
    // screen: with the call over, the program ends by itself.
    ASSERT_EQ(RunHeadless("shot dial.ppm\nkey x\n", "2024-03-05 21:41:07", args), 0);
    EXPECT_EQ(pty.Received(), "ATDT5550123,7;H2M0\rATZ\r");
    Shot dial("dial.ppm");
    EXPECT_EQ(dial.Pixel(75, 200), kBrown);                // the dialing box
    EXPECT_EQ(dial.TextAt(235, 24, 6, kWhite), "Date: ");  // over the usual screen
    // The names are relative to the scratch directory, where neither the book nor its lock or
    // temporary file may turn up.
    for (const char* file : {"VEDIROZ.DAT", "VEDIROZ.DAT.lock", "temp.tmp"}) {
      EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
  }
}

// The longest number the dialing box shows is taken, dialed, and drawn whole inside its well.
TEST(DialRequestTest, TheLongestNumberIsDrawnInsideTheBox) {
  ScratchDirectory dir;
  PseudoTerminal pty;
  ASSERT_EQ(RunHeadless("shot dial.ppm\nkey x\n", "2024-03-05 21:41:07",
                        {"--com1", pty.SlavePath(), "--region", "DE",
                         "tel:+49-30-1234-5678;ext=1234567890123"}),
            0);
  // The modem gets the national form for DE, 0 in place of +49, while the box is measured for the
  // 27 characters of "+493012345678,1234567890123".
  EXPECT_EQ(pty.Received(), "ATDT03012345678,1234567890123;H2M0\rATZ\r");
  Shot dial("dial.ppm");
  // Starting at 0 makes a box without ink fail the first check below.
  int rightmost = 0;  // of the glyphs' ink, left of the box's own outline at x = 533
  for (int y = 210; y < 226; ++y) {
    for (int x = 260; x < 533; ++x) {
      if (dial.Pixel(x, y) == kBlack) rightmost = std::max(rightmost, x);
    }
  }
  // At 10 pixels a character from x = 260, the 27th starts at 260 + 26 * 10 = 520.
  EXPECT_GE(rightmost, 520);  // the 27th character's glyph
  EXPECT_LT(rightmost, 530);  // the well's edge
}

// The phone book of the working directory stays as it is and is not shown; the modem
// parameters are that directory's.
TEST(DialRequestTest, UsesTheDirectorysModemParametersAndLeavesItsPhoneBook) {
  ScratchDirectory dir;
  PseudoTerminal one, two;
  std::filesystem::create_directory("place");
  WritePhoneBook(3, "place/VEDIROZ.DAT");
  const std::vector<std::uint8_t> before = testing::ReadBytes("place/VEDIROZ.DAT");
  // Port 2 with its own dial and hang-up strings, so bytes on the second terminal prove that this
  // file was read.
  WriteText("place/VMODEM.DAT", "2\r\n9600\r\nATD\r\n;\r\nATH\r\n");
  // An absolute path names the same file whichever directory is current once --dir is handled.
  const std::string shot = dir.Path() + "/dial.ppm";
  // A click, not a key, ends the wait here.
  ASSERT_EQ(RunHeadless("shot " + shot + "\nclick 300 300\n", "2024-03-05 21:41:07",
                        {"--dir", dir.Path() + "/place", "--dial", "555 0123", "--com1",
                         one.SlavePath(), "--com2", two.SlavePath()}),
            0);
  EXPECT_EQ(one.Received(), "");
  EXPECT_EQ(two.Received(), "ATD555 0123;\rATH\r");
  EXPECT_EQ(testing::ReadBytes(dir.Path() + "/place/VEDIROZ.DAT"), before);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/place/VEDIROZ.DAT.lock"));
  Shot screen(shot);
  for (int row = 7; row <= 9; ++row) {
    EXPECT_NE(screen.TextAtCell(row, 6, 6, kLightGrey).substr(0, 5), "First") << "row " << row;
  }
}

TEST(DialRequestTest, RefusalEndsWithStatusTwoBeforeAnythingIsDrawn) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The 28 digits break both limits, and the digit count is the one reported.
  const Case cases[] = {
      {{"--dial", "555-O100"}, "bluefern: --dial: \"555-O100\" is not a phone number"},
      {{"tel:+1-212-555-0100;ext=123456789012345"}, "longer than the 27 characters"},
      {{"tel:1234567890123456789012345678"}, "28 digits, more than the 15"},
      {{"--dial"}, "bluefern: --dial: needs a number"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    PseudoTerminal pty;
    std::vector<std::string> args = c.args;
    // The port goes in front so that a lone "--dial" stays last; after it, "--com1" would stand
    // where its number belongs.
    args.insert(args.begin(), {"--com1", pty.SlavePath()});
    ::testing::internal::CaptureStderr();
    int status = RunHeadless("shot dial.ppm\nkey x\n", "2024-03-05 21:41:07", args);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << c.args.back();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    // Nothing sent and no shot written: the refusal comes before the script's first line takes
    // effect.
    EXPECT_EQ(pty.Received(50), "");
    EXPECT_FALSE(std::filesystem::exists("dial.ppm"));
  }
}

}  // namespace
}  // namespace bluefern
