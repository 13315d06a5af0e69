// The program in a real terminal emulator: every screen the README pictures, driven by the same
// scripts through a pseudo-terminal (keys and SGR mouse reports as libvterm sends them), must
// show the cells the headless frame gives for the same moment, and leave the same file bytes.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pty_support.h"
#include "terminal_session.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::Differences;
using testing::PseudoTerminal;
using testing::ReadBytes;
using testing::ReadText;
using testing::ScratchDirectory;
using testing::ScreenOfBytes;
using testing::ShownScreen;
using testing::TerminalSession;
using testing::WriteText;

const std::string kPictures = std::string(BLUEFERN_SOURCE_DIR) + "/doc/screenshots/";
constexpr int kShowMs = 10000;  // how long a screen may take to appear before the test fails
constexpr int kTakenMs = 150;   // a program that sends nothing for this long has taken its input

// The date line's clock and date: the headless clock is virtual, the terminal's real.
bool ClockCell(int row, int col) { return row == 2 && col >= 13 && col <= 67; }

// The script with its shots written as .ans files, and the shots' names in order.
std::string WithCellShots(const std::string& script, std::vector<std::string>& shots) {
  std::istringstream lines(script);
  std::string line, out;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string verb, file;
    words >> verb >> file;
    if (verb == "shot") {
      file = file.substr(0, file.rfind('.')) + ".ans";
      shots.push_back(file);
      line = "shot " + file;
    }
    out += line + "\n";
  }
  return out;
}

// Feeds a script's lines to the program in the terminal as a user's terminal would send
// them; at each shot, waits for the screen the headless run showed there.
void Replay(TerminalSession& session, const std::string& script, const std::string& shotDir,
            int shotsTaken = 0) {
  std::istringstream lines(script);
  std::string line;
  int pressed = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb.empty() || verb[0] == '#') continue;
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (verb == "key") {
      // Alt+K, for the terminal alone: the key as a terminal sends it with Alt held.
      bool alt = rest.starts_with("Alt+");
      session.Key(alt ? rest.substr(4) : rest, alt);
      // A lone Esc is told from Alt+key by the time until the next byte.
      if (rest == "Esc") std::this_thread::sleep_for(std::chrono::milliseconds(120));
    } else if (verb == "type") {
      session.Type(rest);
    } else if (verb == "click" || verb == "press") {
      // A key and a press read in the same pass are one command, the button's; a script
      // gives the program one line at a time, so the keys before are let through first.
      session.Settle(kTakenMs);
      int x = 0, y = 0, buttons = 1;
      std::istringstream(rest) >> x >> y >> buttons;
      session.MouseMove(x, y);
      pressed = buttons == 2 ? 3 : buttons == 4 ? 2 : 1;
      session.MouseButton(pressed, true);
      if (verb == "click") session.MouseButton(pressed, false);
      session.Settle(kTakenMs);
    } else if (verb == "release") {
      session.MouseButton(pressed, false);
    } else if (verb == "move") {
      int x = 0, y = 0;
      std::istringstream(rest) >> x >> y;
      session.MouseMove(x, y);
    } else if (verb == "wait") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(rest)));
    } else if (verb == "shot") {
      std::string file = rest.substr(0, rest.rfind('.')) + ".ans";
      ShownScreen want = ScreenOfBytes(ReadText(shotDir + "/" + file));
      bool same = session.WaitUntil(
          [&] { return Differences(want, session.Screen(), kTextColumns, ClockCell).empty(); },
          kShowMs);
      EXPECT_TRUE(same) << "shot " << file << " (" << shotsTaken << " before it), "
                        << session.Output().size() << " bytes shown:\n"
                        << Differences(want, session.Screen(), kTextColumns, ClockCell);
      ++shotsTaken;
    }
  }
}

// A workspace with the README's sample phone book, typed in headless.
class TerminalScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunProgram({"--headless", "--script", kPictures + "sample-book.txt", "--clock",
                          "2024-03-05 21:41:07"}),
              0);
    book_ = ReadBytes("VEDIROZ.DAT");
  }

  // Runs script headless and in the terminal from the same phone book; both must show the
  // same cells at every shot and leave the same phone book.
  void Compare(const std::string& script, const std::vector<std::string>& extra = {},
               const std::string& terminalScript = "") {
    std::vector<std::string> shots;
    const std::string cellScript = WithCellShots(script, shots);
    std::vector<std::string> terminalShots;
    const std::string typed =
        WithCellShots(terminalScript.empty() ? script : terminalScript, terminalShots);
    for (const char* dir : {"headless", "terminal"}) {
      fs::create_directory(dir);
      fs::copy_file("VEDIROZ.DAT", std::string(dir) + "/VEDIROZ.DAT");
    }
    // The screen at the script's end too, so that the terminal's run is stopped only once it
    // has done all that the script asked (where the script does not end the program itself).
    const std::string lastShot = "end-of-script.ans";
    WriteText("script.txt", cellScript + "shot " + lastShot + "\n");
    PseudoTerminal modemA, modemB;
    std::vector<std::string> headless = {"--headless", "--script", "../script.txt", "--com1",
                                         modemA.SlavePath()};
    headless.insert(headless.end(), extra.begin(), extra.end());
    fs::current_path("headless");  // the program runs in the test's own process
    int status = RunProgram(headless);
    fs::current_path("..");
    ASSERT_EQ(status, 0);
    for (const std::string& shot : shots) ASSERT_TRUE(fs::exists("headless/" + shot)) << shot;

    std::vector<std::string> argv = {BLUEFERN_BINARY, "--terminal", "--dir",
                                     "terminal",      "--com1",     modemB.SlavePath()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    TerminalSession session(argv);
    ASSERT_TRUE(session.WaitUntil([&] { return session.MouseMode() != 0; }, kShowMs))
        << session.Output();
    const bool lastShown = fs::exists("headless/" + lastShot);
    Replay(session, typed + (lastShown ? "shot " + lastShot + "\n" : ""), "headless");
    // The end of a script ends the program as closing the window does; so does SIGTERM.
    kill(session.Pid(), SIGTERM);
    EXPECT_EQ(session.WaitForExit(kShowMs), 0);
    EXPECT_EQ(ReadBytes("terminal/VEDIROZ.DAT"), ReadBytes("headless/VEDIROZ.DAT"));
    // What the terminal's run sent may reach the modem's end of its line a moment after the
    // run has ended, on a loaded machine later still: waited for until it is what the
    // headless run sent (long since there), or more.
    const std::string headlessSent = modemA.Received();
    std::string terminalSent = modemB.Received();
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShowMs);
         terminalSent.size() < headlessSent.size() && std::chrono::steady_clock::now() < until;) {
      terminalSent += modemB.Received(50);
    }
    EXPECT_EQ(terminalSent, headlessSent);
  }

  std::vector<std::uint8_t> book_;

 private:
  ScratchDirectory scratch_;
};

TEST_F(TerminalScreensTest, EveryPictureShowsTheHeadlessCells) {
  for (const char* name : {"main", "record-form", "erase-dialog", "sort-menu", "match-browser",
                           "modem-dialog", "dialing-box"}) {
    SCOPED_TRACE(name);
    Compare(ReadText(kPictures + name + ".txt"));
    fs::remove_all("headless");
    fs::remove_all("terminal");
  }
}

TEST_F(TerminalScreensTest, TheQueryDialogsAndAnEditShowTheHeadlessCells) {
  // The destination question, the test-label question, the search form with text typed, and
  // an entry changed through the match browser's Edit, which the phone book keeps.
  Compare(
      "key Q\nshot destination.ans\nkey L\nshot labels.ans\nkey N\nshot search.ans\n"
      "type usa\nshot typed.ans\nkey Esc\nkey Q\nkey S\ntype Hopper\nkey Tab\nshot match.ans\n"
      "key E\nkey Ins\ntype Rear Admiral \nkey Tab\nshot edited.ans\nkey Esc\n");
}

TEST_F(TerminalScreensTest, EveryKeyActsAsTheWindowsKey) {
  // The editing keys in a field of the form, the keys that leave a field, the function keys
  // (which nothing takes) and Ctrl+Y, then Tab to save: same screens, same phone book.
  Compare(
      "key Up\nkey C\nkey End\nkey Left\nkey Backspace\nkey Home\nkey Del\nkey Right\n"
      "key Ins\ntype X\nshot edited.ans\nkey Enter\nkey F1\nkey F5\nkey F10\nkey #25\n"
      "type Byron\nkey Down\nkey PgDn\nkey PgUp\nshot moved.ans\nkey Tab\nshot saved.ans\n"
      "key PgUp\nkey PgDn\nkey Down\nkey Up\nkey Home\nkey End\nshot list.ans\n");
}

TEST_F(TerminalScreensTest, AltWithAKeyIsTheKeyAndALoneEscIsEsc) {
  // Alt+M is sent as Esc and M together; it must open the record form, not leave it.
  Compare("key Up\nkey M\nshot more.ans\nkey Esc\nshot back.ans\nkey E\nshot erase.ans\n", {},
          "key Up\nkey Alt+M\nshot more.ans\nkey Esc\nshot back.ans\nkey Alt+E\n"
          "shot erase.ans\n");
}

TEST_F(TerminalScreensTest, DialShowsItsBoxInTheTerminal) {
  Compare("shot dialing.ans\nkey x\n", {"--dial", "(703) 555-0142"});
}

TEST_F(TerminalScreensTest, SgrClicksActAsTheWindowsClicks) {
  // Each click at a cell's middle pixel, where the terminal's report puts it: the More button,
  // its Esc, the Sort button and a field of its menu, a press held while the pointer moves off.
  Compare(
      "key Up\nclick 548 280\nshot more.ans\nclick 548 88\nshot back.ans\nclick 548 248\n"
      "shot menu.ans\nclick 300 184\nshot chosen.ans\nkey Esc\npress 548 312\nmove 300 312\n"
      "release\nshot moved-off.ans\n");
}

}  // namespace
}  // namespace bluefern
