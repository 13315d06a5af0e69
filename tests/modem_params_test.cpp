// The modem settings file and the "Edit Modem Parms." dialog: FileExists and the reading and
// writing of VMODEM.DAT directly, the dialog end to end with scripted keys and clicks.
#include "modem/modem_params.h"
#include "modem/modem_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/failure.h"
#include "platform/display/palette.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::ReadBytes;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::Shot;
using testing::WritePhoneBook;
using testing::WriteText;

// Copies the bytes unconverted, so the comparisons below see the exact line ends, CR and LF apart.
std::string FileText(const std::string& path) {
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// Asks the system directly instead of going through a Files object, so the look neither adds to an
// operation count nor meets an injected fault. A folder would count as present too.
bool Present(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The five lines in the order the file keeps them: port, speed, dial prefix, dial suffix, reset
// command. The dialog must write exactly this when it saves without a change.
const std::string kDefaultsFile = "1\r\n1200\r\nATDT\r\n;H2M0\r\nATZ\r\n";

// FileExists answers -1 for yes and 0 for no, so callers and tests must not compare its result
// with 1.
TEST(ModemParamsTest, FileExistsOnlyForFilesWithUsableNames) {
  ScratchDirectory dir;
  // The two lengths stand on either side of the limit. Both files are really created, so the 0
  // expected for the 65-character name can only come from its length, not from a missing file.
  const std::string name64(64, 'n'), name65(65, 'n');
  WriteText(name64, "x");
  WriteText(name65, "x");
  // Zero bytes long and still expected to exist: the content plays no part in the answer.
  WriteText("plain", "");
  ::mkdir("folder", 0755);
  struct Case {
    std::string name;
    int exists;
  };
  const Case cases[] = {{"plain", -1},
                        {name64, -1},
                        {name65, 0},
                        {"", 0},
                        {"folder", 0},
                        {"missing", 0},
                        {dir.Path() + "/plain", -1}};
  Files files;
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(files, c.name), c.exists) << "name \"" << c.name << "\"";
  }
  // A device error while testing reads as no file, not as a failure.
  files.InjectFault({files.Operations() + 1, EIO, true, false});
  // The loop above found this same file with -1, so a 0 here is the work of the fault alone.
  EXPECT_EQ(FileExists(files, "plain"), 0);
}

// A missing file gives the defaults, while a file that is there must supply five lines. Line ends
// may be CR LF, LF or CR, even mixed within one file, and the fifth line may lack its end.
TEST(ModemParamsTest, LoadReadsFiveLinesOrTheDefaults) {
  struct Case {
    const char* name;
    std::string file;  // empty: no VMODEM.DAT
    std::vector<std::string> values;
  };
  // An empty line counts as an empty value: in "ATD\r\rATH" the second CR ends an empty suffix.
  // Blanks are dropped around port and speed but kept in the commands, as " AT " shows, and a
  // sixth line is ignored. The byte-order mark is a literal of its own because "\xBF2" would be
  // read as a single hex escape.
  const Case cases[] = {
      {"no file", "", {"1", "1200", "ATDT", ";H2M0", "ATZ"}},
      {"CR LF", "2\r\n9600\r\nATD\r\n;\r\nATH\r\n", {"2", "9600", "ATD", ";", "ATH"}},
      {"LF alone", "2\n300\nATDP\n\nATZ\n", {"2", "300", "ATDP", "", "ATZ"}},
      {"no last line end", "1\r\n2400\r\nA\r\nB\r\nC", {"1", "2400", "A", "B", "C"}},
      // By hand: blanks around port and speed, a byte-order mark, CR alone.
      {"blanks around port and speed",
       " 1\r\n 1200  \r\n AT \r\n\r\n\r\n",
       {"1", "1200", " AT ", "", ""}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "2\r\n9600\r\nATD\r\n;\r\nATH\r\n",
       {"2", "9600", "ATD", ";", "ATH"}},
      {"CR alone", "2\r9600\rATD\r\rATH\r", {"2", "9600", "ATD", "", "ATH"}},
      {"line ends mixed", "2\r\n9600\nATD\r;\r\nATH", {"2", "9600", "ATD", ";", "ATH"}},
      {"30 characters",
       "1\r\n1200\r\n" + std::string(30, 'P') + "\r\n;\r\nATZ\r\n",
       {"1", "1200", std::string(30, 'P'), ";", "ATZ"}},
      {"more lines", "1\r\n1200\r\nA\r\nB\r\nC\r\nD\r\n", {"1", "1200", "A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so the "no file" case and the others never see a VMODEM.DAT left
    // by a neighbour.
    ScratchDirectory dir;
    if (!c.file.empty()) WriteText("VMODEM.DAT", c.file);
    Files files;
    ModemParams params;
    LoadModemParams(files, params);
    EXPECT_EQ((std::vector<std::string>{params.CommPort, params.BaudRate, params.DialPrefix,
                                        params.DialSuffix, params.ResetCommand}),
              c.values);
  }
}

TEST(ModemParamsTest, ShortFilesAndLongCommandsFail) {
  // One character more than the 30 that the load test above accepts.
  const std::string longer(31, 'X');
  // The first case is a file that exists with nothing in it, which must fail where a missing file
  // would give the defaults. The second stops after four lines; the other three put the overlong
  // text in the prefix, the suffix and the reset command in turn.
  const std::string cases[] = {
      "",
      "1\r\n1200\r\nATDT\r\n;H2M0\r\n",
      "1\r\n1200\r\n" + longer + "\r\n;H2M0\r\nATZ\r\n",
      "1\r\n1200\r\nATDT\r\n" + longer + "\r\nATZ\r\n",
      "1\r\n1200\r\nATDT\r\n;H2M0\r\n" + longer + "\r\n",
  };
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    ScratchDirectory dir;
    WriteText("VMODEM.DAT", file);
    Files files;
    ModemParams params;
    EXPECT_THROW(LoadModemParams(files, params), PlatformFailure);
  }
}

// A look at the file that fails is no missing file: taking the defaults then would let the
// dialog save them over the user's settings.
TEST(ModemParamsTest, AFailingLookIsAFailureNotTheDefaults) {
  ScratchDirectory dir;
  WriteText("VMODEM.DAT", "2\r\n9600\r\nATD\r\n;\r\nATH\r\n");
  Files files;
  // The third value, false, makes the fault strike once only, so the second load below can succeed
  // with the same Files object.
  files.InjectFault({files.Operations() + 1, EIO, false, false});
  ModemParams params;
  EXPECT_THROW(LoadModemParams(files, params), PlatformFailure);
  // Reading 9600 instead of the default 1200 shows that the user's file was there all along and is
  // still intact.
  LoadModemParams(files, params);
  EXPECT_EQ(params.BaudRate, "9600");
}

TEST(ModemParamsTest, SaveTrimsAndReplacesTheFileWhole) {
  ScratchDirectory dir;
  Files files;
  // Blanks go from both ends of a value, so "  ATDT9  " is stored as "ATDT9". The empty suffix
  // still gets its line; without it the reset command would move up to fourth place and the file
  // would be a line short.
  SaveModemParams(files, {"2 ", "300 ", "  ATDT9  ", "", " ATZ"});
  EXPECT_EQ(FileText("VMODEM.DAT"), "2\r\n300\r\nATDT9\r\n\r\nATZ\r\n");
  // Whichever operation of the save fails, the file is whole, old or new (a failure after the
  // rename, flushing the folder, leaves the new one), and no scratch file remains.
  const std::string old = FileText("VMODEM.DAT");
  // A save that succeeds is run first to learn how many file operations it takes. The loop then
  // fails operation 1, 2 and so on up to that number. The count is taken while an older file is in
  // place, the same state in which each round of the loop starts.
  std::int64_t start = files.Operations();
  SaveModemParams(files, {"1", "1200", "X", "Y", "Z"});
  const std::string fresh = FileText("VMODEM.DAT");
  const std::int64_t steps = files.Operations() - start;
  WriteText("VMODEM.DAT", old);
  for (std::int64_t k = 1; k <= steps; ++k) {
    SCOPED_TRACE("operation " + std::to_string(k));
    // Operations() keeps growing over the rounds, so the fault's position is set relative to its
    // present value. The fault does not persist, which lets the save still remove its scratch file
    // after the error.
    files.InjectFault({files.Operations() + k, ENOSPC, false, true});
    // A failure at any step must reach the caller; a save that swallowed one would fail this
    // round.
    EXPECT_THROW(SaveModemParams(files, {"1", "1200", "X", "Y", "Z"}), PlatformFailure);
    std::string now = FileText("VMODEM.DAT");
    EXPECT_TRUE(now == old || now == fresh) << now;
    // A round that failed late may have left the new file, so the old one is put back before the
    // next round.
    WriteText("VMODEM.DAT", old);
    EXPECT_FALSE(Present("temp.tmp"));
  }
}

// The values the dialog shows as it opens, read back from a screenshot at column 22.
std::vector<std::string> ShownValues(const Shot& shot) {
  // The port field is the one being edited: yellow.
  return {shot.TextAtCell(11, 22, 1, kYellow), shot.TextAtCell(13, 22, 7, kBlack),
          shot.TextAtCell(15, 22, 30, kBlack), shot.TextAtCell(17, 22, 30, kBlack),
          shot.TextAtCell(19, 22, 30, kBlack)};
}

// Fills a command to the 30 cells that ShownValues reads. The text must not be longer than 30: the
// unsigned subtraction would wrap round and the string constructor would throw.
std::string Padded(const std::string& text) { return text + std::string(30 - text.size(), ' '); }

// With no VMODEM.DAT the dialog opens on the defaults, and merely opening it and leaving with Esc
// must not create the file. The second Esc in the script is taken by the main screen.
TEST(ModemDialogTest, ShowsTheDefaultsAndTheLabels) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  ASSERT_EQ(RunHeadless("key P\nshot parms.ppm\nkey Esc\nshot back.ppm\nkey Esc\n"), 0);
  Shot parms("parms.ppm");
  EXPECT_EQ(ShownValues(parms), (std::vector<std::string>{"1", "1200   ", Padded("ATDT"),
                                                          Padded(";H2M0"), Padded("ATZ")}));
  EXPECT_EQ(parms.TextAtCell(11, 12, 10, kBlack), " CommPort:");
  EXPECT_EQ(parms.TextAtCell(19, 12, 10, kBlack), "    Reset:");
  EXPECT_EQ(parms.TextAtCell(13, 30, 22, kLightGrey), "(300/1200/9600/115200)");
  EXPECT_EQ(parms.TextAtCell(20, 12, 55, kYellow), std::string(55, ' '));  // the empty status line
  EXPECT_EQ(parms.Pixel(75, 111), kLightBlue);                             // the box's light bevel
  Shot back("back.ppm");
  EXPECT_NE(back.Pixel(75, 111), kLightBlue);  // the main screen repainted
  EXPECT_FALSE(Present("VMODEM.DAT"));
}

// What the dialog leaves in VMODEM.DAT after the keys and clicks that follow "key P".
TEST(ModemDialogTest, EditsAreSavedOnlyBySave) {
  struct Case {
    const char* name;
    std::string before;  // VMODEM.DAT before; empty: none
    std::string script;  // after the dialog is opened
    std::string after;   // empty: no file
  };
  // Differs from the defaults in all five lines, so a file that was replaced cannot be mistaken
  // for one that was kept.
  const std::string saved = "2\r\n9600\r\nATD\r\n;\r\nATH\r\n";
  // Typing overwrites from the field's first cell, so "x" turns ATDT into XTDT, and key #25 comes
  // first where the old text must go: 300 typed straight over 1200 would leave 3000. In the case
  // of a refusal from another field, "11" makes the speed 1100, Tab pressed in the prefix is
  // refused and moves back to the speed's first cell, and "96" then makes 9600, which is saved.
  const Case cases[] = {
      {"Esc leaves no file", "", "key Esc\n", ""},
      {"Tab writes the defaults", "", "key Tab\n", kDefaultsFile},
      {"typed lower case is stored upper", "", "key Down\nkey Down\ntype atdt9\nkey Tab\n",
       "1\r\n1200\r\nATDT9\r\n;H2M0\r\nATZ\r\n"},
      {"300 without its trailing blank", "", "key Down\nkey #25\ntype 300\nkey Tab\n",
       "1\r\n300\r\nATDT\r\n;H2M0\r\nATZ\r\n"},
      {"3 refused in the port cell", "", "type 3\nkey Tab\n", kDefaultsFile},
      {"0 taken in the port cell, refused at Tab", "", "type 0\nkey Tab\n", ""},
      {"a refused port is edited again", "", "type 0\nkey Tab\ntype 2\nkey Tab\n",
       "2\r\n1200\r\nATDT\r\n;H2M0\r\nATZ\r\n"},
      {"115200 fits the speed field", "", "key Down\nkey #25\ntype 115200\nkey Tab\n",
       "1\r\n115200\r\nATDT\r\n;H2M0\r\nATZ\r\n"},
      {"the fastest speed fits", "", "key Down\nkey #25\ntype 4000000\nkey Tab\n",
       "1\r\n4000000\r\nATDT\r\n;H2M0\r\nATZ\r\n"},
      {"a speed the port lacks is refused at Tab", "", "key Down\ntype 1100\nkey Tab\n", ""},
      {"a refused speed is edited again", "", "key Down\ntype 1100\nkey Tab\ntype 2400\nkey Tab\n",
       "1\r\n2400\r\nATDT\r\n;H2M0\r\nATZ\r\n"},
      {"a click on Tab=Save is refused too", "", "key Down\ntype 1100\nclick 480 206\n", ""},
      {"a refusal from another field goes to the speed", "",
       "key Down\ntype 11\nkey Down\nkey Tab\ntype 96\nkey Tab\n",
       "1\r\n9600\r\nATDT\r\n;H2M0\r\nATZ\r\n"},
      {"2 taken in the port cell", "", "type 2\nkey Tab\n",
       "2\r\n1200\r\nATDT\r\n;H2M0\r\nATZ\r\n"},
      {"code page letters are not taken", "", "key Down\nkey Down\nkey #130\ntype x\nkey Tab\n",
       "1\r\n1200\r\nXTDT\r\n;H2M0\r\nATZ\r\n"},
      {"Up from the port goes to Reset", "", "key Up\ntype h\nkey Tab\n",
       "1\r\n1200\r\nATDT\r\n;H2M0\r\nHTZ\r\n"},
      {"Down from Reset goes to the port", "", "key Up\nkey Down\ntype 2\nkey Tab\n",
       "2\r\n1200\r\nATDT\r\n;H2M0\r\nATZ\r\n"},
      {"Enter moves on like Down", "", "key Enter\nkey Enter\ntype x\nkey Tab\n",
       "1\r\n1200\r\nXTDT\r\n;H2M0\r\nATZ\r\n"},
      {"Esc after changes keeps the file", saved, "type 1\nkey Down\ntype 1200\nkey Esc\n", saved},
      {"a click on Tab=Save saves", "", "type 2\nclick 480 206\n",
       "2\r\n1200\r\nATDT\r\n;H2M0\r\nATZ\r\n"},
      {"a click on Esc cancels", saved, "type 1\nclick 480 145\n", saved},
      {"a click on Up moves up", "", "click 460 175\ntype h\nkey Tab\n",
       "1\r\n1200\r\nATDT\r\n;H2M0\r\nHTZ\r\n"},
      {"a click on Dn moves down", "", "click 500 175\nclick 500 175\ntype x\nkey Tab\n",
       "1\r\n1200\r\nXTDT\r\n;H2M0\r\nATZ\r\n"},
      {"a click elsewhere restarts the field at its first cell", "",
       "key Down\nkey Down\ntype q\nclick 100 400\ntype w\nkey Tab\n",
       "1\r\n1200\r\nWTDT\r\n;H2M0\r\nATZ\r\n"},
      {"a click on a button's edge is no click on it", "", "click 440 206\ntype 2\nkey Tab\n",
       "2\r\n1200\r\nATDT\r\n;H2M0\r\nATZ\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WritePhoneBook(2);
    if (!c.before.empty()) WriteText("VMODEM.DAT", c.before);
    // The added Esc closes a dialog that is still open after a refusal. Where the dialog has
    // already closed, it goes to the main screen and ends the program.
    ASSERT_EQ(RunHeadless("key P\n" + c.script + "key Esc\n"), 0);
    if (c.after.empty()) {
      EXPECT_FALSE(Present("VMODEM.DAT"));
    } else {
      EXPECT_EQ(FileText("VMODEM.DAT"), c.after);
    }
    EXPECT_FALSE(Present("temp.tmp"));
  }
}

// Refuses a speed first and a port second. The speed is still 1100 at the second attempt, yet the
// message names the port, so the port is checked before the speed.
TEST(ModemDialogTest, ARefusedSaveSaysWhyOnTheStatusLine) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  ASSERT_EQ(RunHeadless("key P\nkey Down\ntype 1100\nclick 480 206\nshot speed.ppm\nkey Up\n"
                        "type 0\nkey Tab\nshot port.ppm\nkey Esc\nkey Esc\n"),
            0);
  Shot speed("speed.ppm");
  EXPECT_EQ(speed.TextAtCell(20, 12, 47, kYellow),
            "No speed \"1100\" on the port; try 9600 or 115200");
  EXPECT_EQ(speed.TextAtCell(13, 22, 7, kYellow), "1100   ");  // the speed edited again
  EXPECT_EQ(speed.Pixel(441, 192), kLightGreen);               // Tab=Save raised: nothing saved
  Shot port("port.ppm");
  // The message has 31 characters and the 24 blanks fill the line to 55, which shows that nothing
  // remains of the longer speed message, 47 characters, that stood there before.
  EXPECT_EQ(port.TextAtCell(20, 12, 55, kYellow),
            "No port \"0\"; CommPort is 1 or 2" + std::string(24, ' '));
  // The refused "0" stays in its cell, and its yellow shows that the port is the field being
  // edited again.
  EXPECT_EQ(port.TextAtCell(11, 22, 1, kYellow), "0");
  EXPECT_FALSE(Present("VMODEM.DAT"));
}

// The record form shows a clicked Up pressed while it is held; Parms only after the release,
// when the move is made.
TEST(ModemDialogTest, UpAndDnAreNotShownPressedWhileHeld) {
  struct Case {
    const char* name;
    std::string open;  // the keys that open the form
    int x, y;          // inside its Up button
    int left, top;     // the button's top-left corner, on its top-left bevel
    Colour heldBevel;  // that bevel's colour while the button is held
  };
  // The record form needs an entry to open on, so its keys begin with Up, which leaves the
  // bottom-of-file row. The two expected colours differ because only that form draws the button
  // pressed during the hold.
  const Case cases[] = {
      {"Parms", "key P\n", 460, 175, 440, 161, kLightCyan},
      {"record form", "key Up\nkey C\n", 536, 112, 520, 101, kDarkGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WritePhoneBook(2);
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
    // The picture is taken between press and release, the only time at which the two forms differ.
    // The two Escs then leave the form and the main screen.
    ASSERT_EQ(RunHeadless(c.open + "press " + at + "\nshot held.ppm\nrelease\nkey Esc\nkey Esc\n"),
              0);
    // One pixel in from the corner both ways, for Parms at 441,162.
    EXPECT_EQ(Shot("held.ppm").Pixel(c.left + 1, c.top + 1), c.heldBevel);
  }
}

TEST(ModemDialogTest, SavedValuesAreShownNextTime) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  ASSERT_EQ(RunHeadless("key P\nkey Down\nkey Down\ntype atdt9,\nkey Tab\nkey P\nshot again.ppm\n"
                        "key Esc\nkey Esc\n"),
            0);
  // Element 2 is the dial prefix. The comma is kept, and the letters typed small come back as
  // capitals.
  EXPECT_EQ(ShownValues(Shot("again.ppm"))[2], Padded("ATDT9,"));
}

// After the dialog the main screen is as the program started: the last page, the
// bottom-of-file row selected, whatever page was shown before.
TEST(ModemDialogTest, MainScreenComesBackOnTheLastPage) {
  ScratchDirectory dir;
  // Forty entries take more than one page, so PgUp really changes the view and the comparison
  // below cannot succeed just because nothing had moved.
  WritePhoneBook(40);
  ASSERT_EQ(RunHeadless("shot start.ppm\nkey PgUp\nkey Up\nkey P\nkey Esc\nshot after.ppm\n"
                        "key Esc\n"),
            0);
  // The whole picture is compared, the clock included, which works because the script has no wait
  // between the two shots.
  EXPECT_TRUE(ReadBytes("start.ppm") == ReadBytes("after.ppm"));
}

TEST(ModemDialogTest, BadFileRestartsTheMainScreen) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  // Three lines instead of five, so loading the settings fails as the dialog is about to open.
  WriteText("VMODEM.DAT", "1\r\n1200\r\nATDT\r\n");
  ::testing::internal::CaptureStderr();
  // The failure does not end the run: the program reports it, starts the main screen again and
  // goes on with the next script line, so the exit code is still 0.
  ASSERT_EQ(RunHeadless("key P\nshot after.ppm\nkey Esc\n"), 0);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("restarting"), std::string::npos) << errors;
  EXPECT_NE(Shot("after.ppm").Pixel(75, 111), kLightBlue);
  // The short file is left as it was, not replaced by the defaults.
  EXPECT_EQ(FileText("VMODEM.DAT"), "1\r\n1200\r\nATDT\r\n");
}

// VMODEM.CFG: the defaults without it, each line form it takes, and a refusal naming the line
// for each it does not.
TEST(ModemSettingsTest, TakesNamedSettingsAndRefusesTheRestByLine) {
  ScratchDirectory dir;
  Files files;
  ModemSettings none = LoadModemSettings(files);
  EXPECT_EQ(none.InternationalPrefix, "");
  EXPECT_FALSE(none.CallerId);
  EXPECT_EQ(none.CallerIdCommand, "AT+VCID=1");

  // Takes in one file a byte-order mark, a comment line, an empty line, blanks around name and
  // value, and both CR LF and LF. The last value holds "#" and "=" itself, so only the first "="
  // divides a line and a "#" within a value starts no comment.
  WriteText("VMODEM.CFG",
            "\xEF\xBB\xBF# my line\r\n\r\n  InternationalPrefix = 001 \r\nCallerId=on\n"
            "CallerIdCommand=AT#CID=1\r\n");
  ModemSettings read = LoadModemSettings(files);
  EXPECT_EQ(read.InternationalPrefix, "001");
  EXPECT_TRUE(read.CallerId);
  EXPECT_EQ(read.CallerIdCommand, "AT#CID=1");

  struct Bad {
    std::string text;
    std::string message;
  };
  // Lines are numbered from 1. Names must match in case, which is why "Callerid" is refused
  // although CallerId is a setting.
  const Bad bad[] = {
      {"CallerId=on\nInternationalPrefix\n", "VMODEM.CFG line 2: no '='"},
      {"Callerid=on\n", "line 1: no setting \"Callerid\""},
      {"CallerId=maybe\n", "line 1: CallerId is \"maybe\"; write on or off"},
      {"CallerIdCommand=" + std::string(31, 'A') + "\n", "line 1: CallerIdCommand is too long"},
      {"CallerIdCommand=AT\x1b\n", "control characters"},
  };
  for (const Bad& b : bad) {
    WriteText("VMODEM.CFG", b.text);
    try {
      LoadModemSettings(files);
      // Reached only when the load did not throw; without it a wrongly accepted file would pass
      // unnoticed.
      ADD_FAILURE() << "took " << b.text;
    } catch (const PlatformFailure& failure) {
      // Looks for the expected words anywhere in the message, since most of the cases give only a
      // part of it.
      EXPECT_NE(std::string(failure.what()).find(b.message), std::string::npos)
          << failure.what() << " for " << b.text;
    }
  }
}

}  // namespace
}  // namespace bluefern
