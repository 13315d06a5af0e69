// Incoming calls on the main screen, end to end on the headless backend: a modem of the test's
// own on a pseudo-terminal answers every command and reports a call, the script's shots show
// the incoming-call box over the main screen, and the bytes the modem got and CALLS.LOG show
// what was done.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "main/incoming_call_box.h"
#include "platform/display/palette.h"
#include "pty_support.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::PseudoTerminal;
using testing::RunHeadless;
using testing::Shot;

// A modem that says OK to every command line and, in the same write as its OK to the first
// caller-ID command, reports a call: so the program has the report in hand when its screen
// first waits, and the script's shots come after it.
class ModemPeer {
 public:
  // hangUp: the line is hung up (the modem unplugged) as caller ID is switched on.
  explicit ModemPeer(std::string news, bool hangUp = false)
      : news_(std::move(news)), hangUp_(hangUp), thread_([this] { Run(); }) {}
  ~ModemPeer() {
    stop_ = true;
    thread_.join();
  }
  const std::string& Path() const { return pty_.SlavePath(); }
  // What the program sent, once it holds want (the program's last bytes may still be on
  // their way to this thread), or after two seconds without it.
  std::string Received(const std::string& want = "") {
    for (int waited = 0; waited < 2000; waited += 10) {
      {
        std::lock_guard<std::mutex> hold(mutex_);
        if (received_.find(want) != std::string::npos) return received_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> hold(mutex_);
    return received_;
  }

 private:
  void Run() {
    std::string line;
    while (!stop_ && !(hangUp_ && told_)) {
      std::string got = pty_.Received(10);
      {
        std::lock_guard<std::mutex> hold(mutex_);
        received_ += got;
      }
      for (char c : got) {
        if (c != '\r') {
          line += c;
          continue;
        }
        std::string answer = "\r\nOK\r\n";
        if (line == "AT+VCID=1" && !told_) {
          told_ = true;
          // Unplugged before its answer: the program is then sure to be reading the port
          // when it goes, whatever the machine's load.
          if (hangUp_) break;
          answer += news_;
        }
        pty_.Send(answer);
        line.clear();
      }
    }
    if (hangUp_) pty_.HangUp();
  }

  PseudoTerminal pty_;
  std::string news_;
  bool hangUp_;
  bool told_ = false;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};

const char* kCallerIdOn = "CallerId = yes\n";

class IncomingCallScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WritePhoneBook({testing::PersonEntry("Grace", "Hopper", "(703) 555-0142"),
                             testing::PersonEntry("Hedy", "Lamarr", "+1 213 5550177")});
  }
  int Run(ModemPeer& modem, const std::string& script) {
    return RunHeadless(script, "2026-12-31 21:43:00", {"--region", "US", "--com1", modem.Path()});
  }
  testing::ScratchDirectory dir_;
};

std::string Text(const std::string& path) {
  std::vector<std::uint8_t> bytes = testing::ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

TEST_F(IncomingCallScreenTest, TheBoxNamesWhoCallsStaysWhileItRingsAndClosesAfterTheLastRing) {
  struct Case {
    std::string report;
    std::string who;
    std::string number;
  };
  // The phone book's entry found whatever form the network gives the number in; else the
  // network's name and number, or what the network said instead of a number.
  const Case cases[] = {
      {"NMBR = 7035550142\r\nNAME = HOPPER G\r\n", "Grace Hopper", "(703) 555-0142"},
      {"NMBR=12135550177\r\n", "Hedy Lamarr", "+1 213 5550177"},
      {"NMBR=2025550199\r\nNAME=ACME SALES\r\n", "ACME SALES", "2025550199"},
      {"NMBR=P\r\nNAME=P\r\n", "Private number", ""},
      {"NMBR=O\r\n", "Number unavailable", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    testing::WriteText("VMODEM.CFG", kCallerIdOn);
    std::remove("CALLS.LOG");
    ModemPeer modem("RING\r\n\r\nDATE=1231\r\nTIME=2143\r\n" + c.report + "\r\nRING\r\n");
    ASSERT_EQ(Run(modem,
                  "shot box.ppm\nwait 4000\nshot ringing.ppm\nwait 5000\n"
                  "shot after.ppm\nkey Esc\n"),
              0);
    Shot box("box.ppm");
    EXPECT_EQ(box.TextAt(kIncomingTextX, kIncomingTitleY, 13, kYellow), "Incoming call");
    EXPECT_EQ(box.TextAt(kIncomingTextX, kIncomingWhoY, c.who.size(), kBlack), c.who);
    if (!c.number.empty()) {
      EXPECT_EQ(box.TextAt(kIncomingTextX, kIncomingNumberY, c.number.size(), kBlack), c.number);
    }
    // Within the gap between rings the box stays; once the rings have stopped it is gone.
    EXPECT_EQ(Shot("ringing.ppm").Pixel(75, 200), kBrown);
    EXPECT_NE(Shot("after.ppm").Pixel(75, 200), kBrown);
    EXPECT_NE(Text("CALLS.LOG").find("\trang\t"), std::string::npos) << Text("CALLS.LOG");
    // Caller ID switched on at the start; hung up and reset at the end.
    std::string sent = modem.Received("ATH0\rATZ\r");
    EXPECT_EQ(sent.find("ATZ\rAT+VCID=1\r"), 0u) << sent;
    EXPECT_NE(sent.find("ATH0\rATZ\r"), std::string::npos) << sent;
  }
}

TEST_F(IncomingCallScreenTest, AModemUnpluggedIsSaidAndTheScreenGoesOnWithoutCalls) {
  testing::WriteText("VMODEM.CFG", kCallerIdOn);
  ModemPeer modem("", true);
  ::testing::internal::CaptureStderr();
  int status = Run(modem, "wait 100\nshot on.ppm\nkey Down\nkey Esc\n");
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  // Gone while caller ID was being switched on, or once it was: the device named either way.
  EXPECT_NE(errors.find(modem.Path() + " went away"), std::string::npos) << errors;
  EXPECT_NE(Shot("on.ppm").Pixel(75, 200), kBrown);
}

TEST_F(IncomingCallScreenTest, EscClosesTheBoxAndDDialsTheCallerBackOnTheSamePort) {
  testing::WriteText("VMODEM.CFG", kCallerIdOn);
  {
    ModemPeer modem("RING\r\nNMBR=7035550142\r\nRING\r\n");
    ASSERT_EQ(Run(modem, "key Esc\nshot closed.ppm\nkey Esc\n"), 0);
    EXPECT_NE(Shot("closed.ppm").Pixel(75, 200), kBrown);
  }
  ModemPeer modem("RING\r\nNMBR=7035550142\r\nRING\r\n");
  ASSERT_EQ(Run(modem, "key D\nshot dialing.ppm\nkey Enter\nshot back.ppm\nkey Esc\n"), 0);
  EXPECT_NE(Shot("back.ppm").Pixel(75, 200), kBrown);
  // The entry's number dialed as Dial dials it, then caller ID switched on again.
  const std::string want = "ATDT17035550142;H2M0\rATZ\rATZ\rAT+VCID=1\r";
  std::string sent = modem.Received(want);
  std::size_t dial = sent.find(want);
  EXPECT_NE(dial, std::string::npos) << sent;
}

TEST_F(IncomingCallScreenTest, ABlockedCallIsHungUpAndNotShownAndCallerIdOffLeavesTheModemAlone) {
  testing::WriteText("VMODEM.CFG", kCallerIdOn);
  testing::WriteText("BLOCKED.TXT", "804-555-0100\n");
  {
    ModemPeer modem("RING\r\nNMBR=8045550100\r\nRING\r\n");
    ASSERT_EQ(Run(modem, "shot blocked.ppm\nkey Esc\n"), 0);
    EXPECT_NE(Shot("blocked.ppm").Pixel(75, 200), kBrown);
    std::string sent = modem.Received("AT+VCID=1\rATA\rATH0\r");
    EXPECT_NE(sent.find("AT+VCID=1\rATA\rATH0\r"), std::string::npos) << sent;
    EXPECT_NE(Text("CALLS.LOG").find("\t8045550100\t\t\tblocked (804-555-0100)\t"),
              std::string::npos)
        << Text("CALLS.LOG");
  }
  // Off, the modem is left alone, and L, the call log's key, is no key at all.
  testing::WriteText("VMODEM.CFG", "CallerId = no\n");
  ModemPeer modem("");
  ASSERT_EQ(Run(modem, "shot off.ppm\nkey L\nshot off-l.ppm\nkey Esc\n"), 0);
  EXPECT_EQ(testing::ReadBytes("off.ppm"), testing::ReadBytes("off-l.ppm"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(modem.Received(), "");
}

// CALLS.LOG as --watch and the box write it, oldest first.
const char* kLog =
    "2026-12-30T09:05:00\t8045550100\tROBO\t\tblocked (804-555-0100)\t\n"
    "2026-12-31T18:20:00\tP\tP\t\trang\t\n"
    "2026-12-31T21:43:03\t2025550199\tACME SALES\t\trang\t\n";

TEST_F(IncomingCallScreenTest, TheCallLogListsTheLastCallsNewestFirstWithDialAndInsert) {
  testing::WriteText("VMODEM.CFG", kCallerIdOn);
  testing::WriteText("CALLS.LOG", kLog);
  {
    ModemPeer modem("");
    // L, the newest call picked, Insert: the form with the number, Enter through the fields.
    ASSERT_EQ(Run(modem,
                  "key L\nshot calls.ppm\nkey Enter\nkey Down\nkey Enter\n"
                  "shot form.ppm\nkey Esc\nkey Esc\n"),
              0);
    Shot calls("calls.ppm");
    EXPECT_EQ(calls.TextAtCell(6, 7, 52, kLightGrey),
              "12-31 21:43 ACME SALES                    2025550199");
    EXPECT_EQ(calls.TextAtCell(7, 7, 26, kLightGrey), "12-31 18:20 Private number");
    EXPECT_EQ(calls.TextAtCell(8, 7, 69, kLightGrey),
              "12-30 09:05 ROBO                          8045550100          blocked");
    std::vector<std::uint8_t> book = testing::ReadBytes("VEDIROZ.DAT");
    ASSERT_EQ(book.size(), 3 * kRecordBytes);
    std::string phones;
    for (std::size_t i = 0; i < 3; ++i) {
      const auto* record = reinterpret_cast<const PhoneRecord*>(book.data() + i * kRecordBytes);
      phones += std::string(record->Phone.data(), record->Phone.size()) + "|";
    }
    EXPECT_NE(phones.find("2025550199    |"), std::string::npos) << phones;
  }
  ModemPeer modem("");
  ASSERT_EQ(Run(modem, "key L\nkey Down\nkey Down\nkey Enter\nkey Enter\nkey Enter\nkey Esc\n"), 0);
  const std::string want = "ATDT18045550100;H2M0\rATZ\rATZ\rAT+VCID=1\r";
  EXPECT_NE(modem.Received(want).find(want), std::string::npos) << modem.Received();
}

}  // namespace
}  // namespace bluefern
