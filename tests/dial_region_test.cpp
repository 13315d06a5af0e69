// Dialing from the user's country end to end on a pseudo-terminal: the country taken from a
// locale generated for the test (LOCPATH), the digits the modem gets from the main screen's
// Dial, the match browser's Dial and --dial, and the dialing box that shows them.
#include <gtest/gtest.h>

#include "platform/display/palette.h"
#include "pty_support.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::GenerateLocale;
using testing::PseudoTerminal;
using testing::RunHeadless;
using testing::ScopedEnvironment;
using testing::ScratchDirectory;
using testing::Shot;

// Locales built once for the whole run of this file's tests (localedef takes a moment).
class DialRegionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    locales_ = new ScratchDirectory;
    built_ = GenerateLocale(locales_->Path(), "de_DE", "ISO-8859-1", "de_DE") &&
             GenerateLocale(locales_->Path(), "en_US", "ISO-8859-1", "en_US");
  }
  static void TearDownTestSuite() {
    delete locales_;
    locales_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(built_) << "localedef could not build de_DE and en_US"; }
  static std::string LocalePath() { return locales_->Path(); }

  static ScratchDirectory* locales_;
  static bool built_;
};
ScratchDirectory* DialRegionTest::locales_ = nullptr;
bool DialRegionTest::built_ = false;

// One entry whose Phone is phone and whose Country is country.
void WriteOneEntry(const std::string& phone, const std::string& country = "") {
  PhoneRecord record = testing::NumberedEntry(1);
  AssignField(record.Phone, phone);
  AssignField(record.Country, country);
  testing::WritePhoneBook(std::vector<PhoneRecord>{record});
}

// The dark pixels of the line under the number, where the box shows the digits sent.
int InkUnderTheNumber(const Shot& shot) {
  int ink = 0;
  for (int y = 234; y < 250; ++y) {
    for (int x = 170; x < 530; ++x) {
      ink += shot.Pixel(x, y) == kBlack || shot.Pixel(x, y) == kDarkGrey;
    }
  }
  return ink;
}

TEST_F(DialRegionTest, TheTelephoneLocaleSaysWhereTheUserDialsFrom) {
  using Env = std::vector<ScopedEnvironment::Setting>;
  struct Case {
    const char* what;
    Env env;
    std::string sent;
  };
  const Case cases[] = {
      {"LANG of Germany", {{"LANG", "de_DE"}}, "ATDT0012125550100;H2M0\rATZ\r"},
      {"LC_TELEPHONE over LANG",
       {{"LANG", "de_DE"}, {"LC_TELEPHONE", "en_US"}},
       "ATDT12125550100;H2M0\rATZ\r"},
      {"LC_ALL over LC_TELEPHONE",
       {{"LC_ALL", "de_DE"}, {"LC_TELEPHONE", "en_US"}},
       "ATDT0012125550100;H2M0\rATZ\r"},
      // No country known, so no access code abroad: the + is not sent, nor anything else.
      {"a locale that is not installed", {{"LANG", "fr_FR"}}, ""},
      {"the C locale", {{"LANG", "C"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    PseudoTerminal pty;
    Env env = c.env;
    env.push_back({"LOCPATH", LocalePath()});
    ScopedEnvironment scoped(env);
    ASSERT_EQ(RunHeadless("shot dial.ppm\nkey x\n", "2024-03-05 21:41:07",
                          {"--com1", pty.SlavePath(), "tel:+1-212-555-0100"}),
              0);
    EXPECT_EQ(pty.Received(50), c.sent);
  }
}

// --region overrides the locale; a code the library has no plan for is refused before
// anything is drawn or sent.
TEST_F(DialRegionTest, RegionOptionOverridesTheLocale) {
  ScopedEnvironment env({{"LOCPATH", LocalePath()}, {"LANG", "de_DE"}});
  struct Case {
    std::string region;
    int status;
    std::string sent;
  };
  const Case cases[] = {
      {"JP", 0, "ATDT01012125550100;H2M0\rATZ\r"},
      {"us", 0, "ATDT12125550100;H2M0\rATZ\r"},
      {"UK", 2, ""},
      {"XX", 2, ""},
      {"DEU", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    ScratchDirectory dir;
    PseudoTerminal pty;
    ::testing::internal::CaptureStderr();
    int status = RunHeadless("shot dial.ppm\nkey x\n", "2024-03-05 21:41:07",
                             {"--com1", pty.SlavePath(), "--region", c.region,
                              "tel:+1-212-555-0100"});
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(pty.Received(50), c.sent);
    if (c.status == 2) {
      EXPECT_NE(said.find("--region needs the two-letter code of a country"), std::string::npos)
          << said;
      EXPECT_NE(said.find(c.region), std::string::npos) << said;
    }
  }
}

// The box shows what the modem was told under the number, only where the two differ.
TEST_F(DialRegionTest, TheBoxShowsTheDigitsSentWhenTheyDiffer) {
  ScopedEnvironment env({{"LOCPATH", LocalePath()}, {"LANG", "de_DE"}});
  struct Case {
    const char* number;
    bool shown;
  };
  for (const Case& c : {Case{"+49 30 1234567", true}, Case{"0301234567", false},
                        Case{"030 12", false}}) {
    SCOPED_TRACE(c.number);
    ScratchDirectory dir;
    PseudoTerminal pty;
    ASSERT_EQ(RunHeadless("shot dial.ppm\nkey x\n", "2024-03-05 21:41:07",
                          {"--com1", pty.SlavePath(), "--dial", c.number}),
              0);
    int ink = InkUnderTheNumber(Shot("dial.ppm"));
    if (c.shown) {
      EXPECT_GT(ink, 100);
    } else {
      EXPECT_EQ(ink, 0);
    }
  }
}

// Where the program dials the number as written because it cannot be sure of it, the box says
// so on one line; where it dials nothing, it says why. The access code abroad is the user's
// own where VMODEM.CFG sets one.
TEST_F(DialRegionTest, TheBoxSaysWhatWasSentAndWhy) {
  struct Case {
    const char* region;
    const char* number;
    const char* settings;  // VMODEM.CFG, "" for none
    const char* sent;
    const char* sentLine;  // the digits on the "Sent:" line, "" for no such line
    const char* note;      // the small line(s) under it, "" for none
    const char* country = nullptr;  // an entry's Country: dialed from the entry, not --dial
  };
  const Case cases[] = {
      {"KR", "+1 212 555 0100", "", "ATDT00112125550100;H2M0\rATZ\r", "00112125550100", ""},
      {"KR", "+1 212 555 0100", "# my carrier\nInternationalPrefix = 00700\n",
       "ATDT0070012125550100;H2M0\rATZ\r", "0070012125550100", ""},
      {"US", "1-800-FLOWERS", "", "ATDT18003569377;H2M0\rATZ\r", "18003569377", ""},
      {"DE", "891 2345", "", "ATDT891 2345;H2M0\rATZ\r", "",
       "As written: a local number, without its area code"},
      {"BR", "+1 212 555 0100", "", "", "",
       "Not dialed: no access code abroad is known for BR: set"},
      // From an entry: --dial refuses it before anything is drawn.
      {"US", "212-555-O100", "", "", "", "Not dialed: the letter O among digits is no keypad"},
      {"GB", "---", "", "", "", "Not dialed: no digits to dial"},
      {"GB", "(703) 555-0142", "", "ATDT(703) 555-0142;H2M0\rATZ\r", "",
       "As written: Country \"Bavaria\" names no country", "Bavaria"},
      {"GB", "(703) 555-0142", "", "ATDT(703) 555-0142;H2M0\rATZ\r", "",
       "As written: the entry's Country names no country", "Free State of Bavaria"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " " + c.number);
    ScratchDirectory dir;
    PseudoTerminal pty;
    if (*c.settings) testing::WriteText("VMODEM.CFG", c.settings);
    const bool entry = c.country || std::string_view(c.number) == "212-555-O100" ||
                       std::string_view(c.number) == "---";
    std::vector<std::string> args = {"--com1", pty.SlavePath(), "--region", c.region};
    if (entry) {
      WriteOneEntry(c.number, c.country ? c.country : "");
    } else {
      args.insert(args.end(), {"--dial", c.number});
    }
    ASSERT_EQ(RunHeadless(entry ? "key Up\nkey D\nshot dial.ppm\nkey x\nkey Esc\n"
                                : "shot dial.ppm\nkey x\n",
                          "2024-03-05 21:41:07", args),
              0);
    EXPECT_EQ(pty.Received(50), c.sent);
    Shot shot("dial.ppm");
    std::string sentLine = c.sentLine;
    // Drawn tall, each glyph row twice, so no glyph reader matches it: its ink is counted,
    // the ink of that many digits.
    if (!sentLine.empty()) {
      EXPECT_GT(InkUnderTheNumber(shot), 20 * static_cast<int>(sentLine.size()));
    } else if (!std::string_view(c.note).starts_with("Not dialed")) {
      EXPECT_EQ(InkUnderTheNumber(shot), 0);
    }
    std::string note = c.note;
    int noteY = note.starts_with("Not dialed") ? 236 : 251;
    if (!note.empty()) {
      EXPECT_EQ(shot.SmallTextAt(84, noteY, static_cast<int>(note.size()), kBlack), note);
    } else {
      EXPECT_NE(shot.SmallTextAt(84, 251, 10, kBlack).substr(0, 3), "As ");
    }
  }
}

TEST_F(DialRegionTest, DialAndTheBrowsersDialSendTheDigitsForTheRegion) {
  ScopedEnvironment env({{"LOCPATH", LocalePath()}, {"LANG", "en_US"}});
  const char* scripts[] = {
      "key Up\nkey D\nkey x\nkey Esc\n",                    // the main screen's Dial
      "key q\nkey s\nkey Tab\nkey d\nkey x\nkey Esc\n",  // the match browser's
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    ScratchDirectory dir;
    PseudoTerminal pty;
    WriteOneEntry("+49 30 1234567");
    ASSERT_EQ(RunHeadless(script, "2024-03-05 21:41:07", {"--com1", pty.SlavePath()}), 0);
    EXPECT_EQ(pty.Received(), "ATDT01149301234567;H2M0\rATZ\r");
  }
}

// The query finds a number written in another form by its international one, and its Dial
// dials it.
TEST_F(DialRegionTest, TheQueryFindsANumberInAnotherForm) {
  ScratchDirectory dir;
  PseudoTerminal pty;
  std::vector<PhoneRecord> book = {testing::NumberedEntry(1), testing::NumberedEntry(2)};
  AssignField(book[0].Phone, "(212) 555-0101");
  AssignField(book[1].Phone, "(212) 555-0100");
  AssignField(book[0].Country, "");
  AssignField(book[1].Country, "USA");
  testing::WritePhoneBook(book);
  std::string script = "key q\nkey s\n";
  for (int i = 0; i < 7; ++i) script += "key Down\n";
  script += "type +12125550100\nkey Tab\nkey d\nkey x\nkey Esc\n";
  ASSERT_EQ(RunHeadless(script, "2024-03-05 21:41:07",
                        {"--com1", pty.SlavePath(), "--region", "US"}),
            0);
  EXPECT_EQ(pty.Received(), "ATDT12125550100;H2M0\rATZ\r");
}

// Both Dials read a number in national form in the country the entry's Country names; --dial
// has no entry, so it reads one in the user's.
TEST_F(DialRegionTest, DialReadsANationalNumberInTheEntrysCountry) {
  const char* scripts[] = {
      "key Up\nkey D\nkey x\nkey Esc\n",
      "key q\nkey s\nkey Tab\nkey d\nkey x\nkey Esc\n",
  };
  struct Case {
    std::string phone;
    const char* country;
    const char* sent;
  };
  const Case cases[] = {
      {"(703) 555-0142", "USA", "ATDT0017035550142;H2M0\rATZ\r"},
      {"030 1234567", "Germany", "ATDT0049301234567;H2M0\rATZ\r"},
      // As typed in: the field editor leaves NULs in the cells it never reached.
      {std::string("030 1234567\0\0\0", 14), "Germany", "ATDT0049301234567;H2M0\rATZ\r"},
      // A Country that names no country: as written, never read as the user's own.
      {"(703) 555-0142", "Bavaria", "ATDT(703) 555-0142;H2M0\rATZ\r"},
      {"(703) 555-0142", "Bayern (D)", "ATDT(703) 555-0142;H2M0\rATZ\r"},
  };
  for (const char* script : scripts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(script) + c.phone.c_str() + " " + c.country);
      ScratchDirectory dir;
      PseudoTerminal pty;
      WriteOneEntry(c.phone, c.country);
      ASSERT_EQ(RunHeadless(script, "2024-03-05 21:41:07",
                            {"--com1", pty.SlavePath(), "--region", "GB"}),
                0);
      EXPECT_EQ(pty.Received(), c.sent);
    }
  }
  ScratchDirectory dir;
  PseudoTerminal pty;
  WriteOneEntry("(703) 555-0142", "USA");
  ASSERT_EQ(RunHeadless("key x\n", "2024-03-05 21:41:07",
                        {"--com1", pty.SlavePath(), "--region", "GB", "--dial", "0703 555 0142"}),
            0);
  EXPECT_EQ(pty.Received(), "ATDT07035550142;H2M0\rATZ\r");
}

}  // namespace
}  // namespace bluefern
