// bluefern --watch with a modem of the test's own on a pseudo-terminal: the init and the
// caller-ID command answered, calls reported in several dialects, the line on standard output,
// CALLS.LOG, BLOCKED.TXT, --on-call, bad input from the modem, a stop signal, a busy port, a
// modem that refuses or never answers, and a modem that goes away and comes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "pty_support.h"
#include "reliability_support.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::PseudoTerminal;

// The bytes go into the string undecoded, so a search compares exactly what the program wrote,
// even where it is no valid text.
std::string Text(const std::string& path) {
  std::vector<std::uint8_t> bytes = testing::ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// The file once it holds want (or after limitMs, to fail with what it holds).
std::string AwaitText(const std::string& path, const std::string& want, int limitMs = 10000) {
  // A steady clock keeps the limit the same when the system time is set during the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // The program may not have made the file yet, so its absence counts as not yet. The search
    // covers the whole file: words already there from an earlier call end the wait at once, so
    // wait for words that are new.
    if (std::filesystem::exists(path) && Text(path).find(want) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Read afresh, so the result can hold more than the text that ended the wait. A file that never
  // appeared gives an empty string, and the caller's own check then fails.
  return std::filesystem::exists(path) ? Text(path) : "";
}

// The modem's side of the init: OK to the reset and to the caller-ID command.
void AnswerInit(PseudoTerminal& modem, const std::string& callerIdCommand = "AT+VCID=1") {
  std::string got = modem.ReceivedUntil("ATZ\r");
  // A failed ASSERT leaves only this function; the test that called it goes on.
  ASSERT_NE(got.find("ATZ\r"), std::string::npos) << got;
  modem.Send("ATZ\r\r\nOK\r\n");  // echoed, as modems do
  got = modem.ReceivedUntil(callerIdCommand + "\r");
  ASSERT_NE(got.find(callerIdCommand + "\r"), std::string::npos) << got;
  modem.Send("\r\nOK\r\n");
}

// Each test gets a new fixture and so its own directory, phone book, output and log.
class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One number is in national form and one in international form. The calls below report both as
    // ten bare digits, so finding the entry takes the region given in Start.
    testing::WritePhoneBook({testing::PersonEntry("Grace", "Hopper", "(703) 555-0142"),
                             testing::PersonEntry("Hedy", "Lamarr", "+1 213 5550177")});
  }
  int Start(const std::string& device, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--region", "US", "--com1", device, "--watch"};
    args.insert(args.end(), more.begin(), more.end());
    return testing::SpawnBinary(args, {.outputPath = "watch-out.txt", .ignoredSignals = {}});
  }
  // Asks the program to stop and checks that it hangs up, resets and ends with 0.
  void StopAndCheck(int pid, PseudoTerminal& modem, int signal = SIGTERM) {
    ::kill(pid, signal);
    // The test sends no OK after ATH0, so the reset has to follow although the hang-up got no
    // answer.
    std::string got = modem.ReceivedUntil("ATH0\rATZ\r");
    EXPECT_NE(got.find("ATH0\rATZ\r"), std::string::npos) << got;
    EXPECT_EQ(testing::WaitForProgramWithin(pid, 10000), 0) << testing::SpawnedErrors();
  }

  // As a member it exists before SetUp writes the phone book, and it outlives the modems, which
  // are locals of the tests.
  testing::ScratchDirectory dir_;
};

TEST_F(WatchTest, EachCallIsALineOnStandardOutputAndInTheLogWithTheEntryItIsFrom) {
  PseudoTerminal modem;
  testing::WriteText("VMODEM.CFG", "CallerIdCommand = AT#CID=1\n");
  int pid =
      Start(modem.SlavePath(), {"--on-call", "env | grep ^BLUEFERN_CALL_ | sort >> hook.txt"});
  AnswerInit(modem, "AT#CID=1");
  // North America: the report between the first and second ring, blanks around '='.
  modem.Send(
      "\r\nRING\r\n\r\nDATE = 1231\r\nTIME = 2143\r\nNMBR = 7035550142\r\n"
      "NAME = HOPPER G\r\n\r\nRING\r\n");
  // The line shows the number as the phone book writes it, while the log checked below keeps the
  // digits the modem sent. Each call waits for the line of the one before, so that its RING starts
  // a new call.
  std::string out = AwaitText("watch-out.txt", "Grace Hopper");
  EXPECT_NE(out.find("  (703) 555-0142  Grace Hopper  rang\n"), std::string::npos) << out;
  // Europe: the report before the first ring, no blanks; a caller not in the phone book.
  modem.Send("RING\r\nNMBR=+12025550199\r\nNAME=ACME SALES\r\nRING\r\n");
  out = AwaitText("watch-out.txt", "ACME SALES");
  EXPECT_NE(out.find("  +12025550199  ACME SALES  rang\n"), std::string::npos) << out;
  modem.Send("RING\r\nNMBR=P\r\nNAME=P\r\nRING\r\n");
  out = AwaitText("watch-out.txt", "Private number");
  EXPECT_NE(out.find("  -  Private number  rang\n"), std::string::npos) << out;
  // The commands run side by side, so they may end in any order: wait for each.
  std::string hook;
  for (const char* who : {"Grace Hopper", "ACME SALES", "Private number"}) {
    // The file only grows, so the text from the last pass holds the output of all three commands.
    // In each sorted block WHO comes after ENTRY, NAME and NUMBER, so once it is there those lines
    // are too.
    hook = AwaitText("hook.txt", std::string("BLUEFERN_CALL_WHO=") + who);
  }
  StopAndCheck(pid, modem);

  std::vector<std::string> log = SplitLines(Text("CALLS.LOG"));
  // An ASSERT, because the checks below index into the list.
  ASSERT_EQ(log.size(), 3u) << Text("CALLS.LOG");
  EXPECT_NE(log[0].find("\t7035550142\tHOPPER G\tGrace Hopper\trang\t"), std::string::npos);
  // Only the shape of the time is checked, since its value changes with the run: in
  // 2024-03-05T21:41:07, index 4 is '-' and index 10 is 'T'.
  EXPECT_EQ(log[0][4], '-');
  EXPECT_EQ(log[0][10], 'T');
  EXPECT_NE(log[2].find("\tP\tP\t\trang\t"), std::string::npos) << log[2];
  EXPECT_NE(hook.find("BLUEFERN_CALL_ENTRY=Grace Hopper\nBLUEFERN_CALL_ENTRY_NUMBER=(703) "
                      "555-0142\nBLUEFERN_CALL_NAME=HOPPER G\nBLUEFERN_CALL_NUMBER=7035550142\n"),
            std::string::npos)
      << hook;
  // --calls prints the log.
  int calls =
      testing::SpawnBinary({"--calls"}, {.outputPath = "calls-out.txt", .ignoredSignals = {}});
  EXPECT_EQ(testing::WaitForProgramWithin(calls, 10000), 0);
  EXPECT_NE(Text("calls-out.txt").find("  7035550142  HOPPER G  Grace Hopper  rang\n"),
            std::string::npos)
      << Text("calls-out.txt");
}

TEST_F(WatchTest, BlockedCallersAreAnsweredAndHungUpButNeverAnEntryOfThePhoneBook) {
  PseudoTerminal modem;
  // The list mixes a comment, a number in international form, a prefix, a word and a number in
  // national form. The last one is Grace Hopper's, to show that the phone book wins over the list.
  testing::WriteText("BLOCKED.TXT", "# robocalls\n+1 804 555 0100\n900*\nprivate\n703-555-0142\n");
  int pid = Start(modem.SlavePath());
  AnswerInit(modem);
  struct Call {
    std::string number;
    std::string done;  // what the line ends with
  };
  // The brackets quote the entry as the file spells it: 8045550100 matches +1 804 555 0100, and
  // 9005551234 matches 900* by its first three digits.
  const Call calls[] = {
      {"8045550100", "blocked (+1 804 555 0100)"},
      {"9005551234", "blocked (900*)"},
      {"P", "blocked (private)"},
      {"7035550142", "Grace Hopper  rang"},  // listed, but in the phone book
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.number);
    modem.Send("RING\r\nNMBR = " + call.number + "\r\nRING\r\n");
    // A blocked call needs the modem's part played: the program answers with ATA, is told NO
    // CARRIER, then hangs up with ATH0 and gets its OK.
    if (call.done.starts_with("blocked")) {
      std::string got = modem.ReceivedUntil("ATA\r");
      ASSERT_NE(got.find("ATA\r"), std::string::npos) << got;
      modem.Send("\r\nNO CARRIER\r\n");
      got = modem.ReceivedUntil("ATH0\r");
      ASSERT_NE(got.find("ATH0\r"), std::string::npos) << got;
      modem.Send("\r\nOK\r\n");
    }
    std::string out = AwaitText("watch-out.txt", call.done + "\n");
    EXPECT_NE(out.find(call.done + "\n"), std::string::npos) << out;
  }
  // The ATA of each blocked call was already taken in the loop, so one found here would have
  // answered Grace Hopper's call.
  EXPECT_EQ(modem.Received(50).find("ATA"), std::string::npos);
  StopAndCheck(pid, modem, SIGHUP);
  EXPECT_NE(Text("CALLS.LOG").find("\t8045550100\t\t\tblocked (+1 804 555 0100)\t"),
            std::string::npos);
}

TEST_F(WatchTest, BadInputFromTheModemIsSaidAndLoggedNeverTakenForACaller) {
  PseudoTerminal modem;
  int pid = Start(modem.SlavePath());
  AnswerInit(modem);
  // In order: bytes that are no text, NMBR without a value, 300 characters against the limit of
  // 256, 200 digits that fit the line but are no phone number, and a name with two stray bytes.
  modem.Send("RING\r\n\x8f\x91\xe9\x80\r\nNMBR\r\n" + std::string(300, '~') +
             "\r\nNMBR = " + std::string(200, '7') + "\r\nNAME = \xC9LISE \xFF\r\nRING\r\n");
  std::string out = AwaitText("watch-out.txt", "rang\n");
  EXPECT_NE(out.find("  -  Unknown caller  rang\n"), std::string::npos) << out;
  std::string errors = AwaitText("spawned-errors.txt", "cut short");
  EXPECT_NE(errors.find("bytes that are no text"), std::string::npos) << errors;
  EXPECT_NE(errors.find("a line longer than 256 characters"), std::string::npos) << errors;
  std::string log = Text("CALLS.LOG");
  // The long number is quoted only by its start, and each stray byte of the name becomes a
  // question mark. Both fields are logged as '?', with the reasons in the last one.
  EXPECT_NE(log.find("\t?\t?\t\trang\tNMBR is \"7777777777777777777777777777777777777777...\", "
                     "not a phone number; NAME is \"?LISE ?\", not a name\n"),
            std::string::npos)
      << log;
  StopAndCheck(pid, modem, SIGINT);
}

TEST_F(WatchTest, AModemThatWentAwayIsWaitedForAndTakenUpAgain) {
  auto modem = std::make_unique<PseudoTerminal>();
  // The program is given a link, because the second pseudo-terminal may have another path; the
  // link keeps the device name the same.
  const std::string device = dir_.Path() + "/ttyUSB0";
  std::filesystem::create_symlink(modem->SlavePath(), device);
  int pid = Start(device);
  AnswerInit(*modem);
  // Without this wait the modem could vanish during the init, which is another case than losing it
  // while listening.
  AwaitText("spawned-errors.txt", "listening for calls");
  modem.reset();  // unplugged
  EXPECT_NE(AwaitText("spawned-errors.txt", "went away")
                .find("the modem on " + device + " went away (unplugged or switched off)"),
            std::string::npos)
      << testing::SpawnedErrors();
  modem = std::make_unique<PseudoTerminal>();
  // The old link has to go first, since create_symlink fails on a name that exists.
  std::filesystem::remove(device);
  std::filesystem::create_symlink(modem->SlavePath(), device);
  AnswerInit(*modem);
  EXPECT_NE(AwaitText("spawned-errors.txt", "is back").find("the modem on " + device + " is back"),
            std::string::npos);
  modem->Send("RING\r\nNMBR = 2135550177\r\nRING\r\n");
  EXPECT_NE(AwaitText("watch-out.txt", "Hedy").find("+1 213 5550177  Hedy Lamarr  rang"),
            std::string::npos);
  StopAndCheck(pid, *modem);
}

TEST_F(WatchTest, APortInUseARefusedCommandOrASilentModemEndTheStartWithTheReason) {
  {
    // Another program holds the system's lock file of the port.
    PseudoTerminal modem;
    // Dropping the five characters of /dev/ and turning later slashes into underscores makes
    // /dev/pts/3 into /var/lock/LCK..pts_3. The 10 below skips /var/lock/ itself.
    std::string lock = "/var/lock/LCK.." + modem.SlavePath().substr(5);
    std::replace(lock.begin() + 10, lock.end(), '/', '_');
    // The process number is padded with blanks to ten characters, so 4321 gets six. It is this
    // test's own, so the lock names a running process.
    testing::WriteText(lock, std::string(10 - std::to_string(::getpid()).size(), ' ') +
                                 std::to_string(::getpid()) + "\n");
    int pid = Start(modem.SlavePath());
    EXPECT_EQ(testing::WaitForProgramWithin(pid, 10000), 1);
    // The lock lies outside the scratch directory, so it is removed here, ahead of the check on
    // the message.
    std::filesystem::remove(lock);
    EXPECT_NE(testing::SpawnedErrors().find("is in use by bluefern_tests, process " +
                                            std::to_string(::getpid())),
              std::string::npos)
        << testing::SpawnedErrors();
  }
  {
    PseudoTerminal modem;
    int pid = Start(modem.SlavePath());
    modem.ReceivedUntil("ATZ\r");
    modem.Send("\r\nOK\r\n");
    modem.ReceivedUntil("AT+VCID=1\r");
    modem.Send("\r\nERROR\r\n");
    EXPECT_EQ(testing::WaitForProgramWithin(pid, 10000), 1);
    EXPECT_NE(testing::SpawnedErrors().find("refused AT+VCID=1; set CallerIdCommand in VMODEM.CFG"),
              std::string::npos)
        << testing::SpawnedErrors();
  }
  {
    // This modem never sends anything, so the program has to give up by itself; ten seconds leave
    // room for its own limit of three.
    PseudoTerminal modem;
    int pid = Start(modem.SlavePath());
    EXPECT_EQ(testing::WaitForProgramWithin(pid, 10000), 1);
    EXPECT_NE(testing::SpawnedErrors().find("did not answer ATZ within 3 seconds"),
              std::string::npos)
        << testing::SpawnedErrors();
  }
}

}  // namespace
}  // namespace bluefern
