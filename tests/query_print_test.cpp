// Queries to the printer end to end: scripted keys in, the bytes that line printer 1 got
// out (a file, or a command's output).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::NumberedEntry;
using testing::ReadBytes;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::WritePhoneBook;

// Writes the records' raw bytes back to back, kRecordBytes each, over whatever file was there, so
// the order of the vector is the file order that the matching tests rely on.
void WriteEntries(const std::vector<PhoneRecord>& records) {
  std::ofstream out("VEDIROZ.DAT", std::ios::binary | std::ios::trunc);
  for (const PhoneRecord& r : records) {
    out.write(reinterpret_cast<const char*>(r.Bytes().data()), kRecordBytes);
  }
}

// Builds the string from the whole byte range, so CRs and NULs stay in it and comparisons are byte
// for byte.
std::string FileText(const std::string& path) {
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// Counts CR LF pairs only: a lone LF, or text after the last pair, adds nothing. The search
// resumes two characters on, past the pair just found.
int CountLines(const std::string& text) {
  int lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  return lines;
}

// Ends every element with CR LF, so "" stands for an empty line and the number of elements is the
// number CountLines gives.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The parentheses matter: with braces, 79 and '-' would be taken as a list of two characters.
const std::string kRule(79, '-');

// The printed list entry of NumberedEntry(n), as a reader of the printout sees it.
std::string ListEntryOf(int n) {
  const std::string t = std::to_string(n);
  // Twelve lines with both rules. The city line has two blanks after the comma, where a label has
  // one.
  return Lines({"", "", kRule, "First" + t, "Last" + t, t + " Main Street", "Suite " + t,
                "City" + t + ",  State" + t + "   Z" + t, "Country" + t, "555-" + t,
                "Comment for entry " + t, kRule});
}

// Five entries of 12 lines and these six empty lines make 66 lines a page.
const std::string kPageGap = Lines({"", "", "", "", "", ""});
const std::string kTestLabel =
    Lines({"FirstName LastName", "Address Line Number #1", "Address Line Number #2",
           "City,      State       Zip", "Country", ""});

// Tab leaves the search form with no text typed, and a query without conditions matches every
// entry.
const char* kPrintEverything = "key q\nkey p\nkey Tab\n";

TEST(QueryPrintTest, ElevenMatchesFillTwoPagesAndOneEntry) {
  ScratchDirectory dir;
  WritePhoneBook(11);
  ASSERT_EQ(RunHeadless(kPrintEverything), 0);
  std::string want;
  for (int n = 1; n <= 11; ++n) {
    want += ListEntryOf(n);
    // Right for 11 entries, but not for a multiple of five: the gap is sent only when another
    // match follows, as the not-ready test below shows with five matches.
    if (n % 5 == 0) want += kPageGap;
  }
  const std::string got = FileText("LPT1.TXT");
  // 11 entries of 12 lines are 132, and the gaps after entries 5 and 10 add 12.
  EXPECT_EQ(CountLines(got), 144);
  EXPECT_EQ(got, want);
}

TEST(QueryPrintTest, WithoutAPointerTheKeyboardDoesItAll) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  ASSERT_EQ(RunHeadless(kPrintEverything, "2024-03-05 21:41:07", {"--no-mouse"}), 0);
  EXPECT_EQ(FileText("LPT1.TXT"), ListEntryOf(1) + ListEntryOf(2));
}

TEST(QueryPrintTest, PrinterOptionsThatMakeNoSenseOrWouldHarmAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--lpt1-status", "0x1FF"},
      {"--lpt1-status", "ready"},
      {"--lpt1-status"},
      {"--lpt1", "|"},
      {"--lpt1", ""},
      {"--lpt1"},
      {"--lpt1", "VEDIROZ.DAT"},
      {"--lpt1", "./temp.tmp"},
      {"--lpt1", "VMODEM.DAT"},
  };
  for (const std::vector<std::string>& args : cases) {
    ScratchDirectory dir;
    WritePhoneBook(3);
    // Taken before the run, to show that a refused option leaves the phone book untouched, even
    // when the option names that very file.
    const auto before = ReadBytes("VEDIROZ.DAT");
    ::testing::internal::CaptureStderr();
    int status = RunHeadless(kPrintEverything, "2024-03-05 21:41:07", args);
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << args.front() << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_NE(errors.find("--lpt1"), std::string::npos) << errors;
    EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), before);
    EXPECT_FALSE(std::filesystem::exists("LPT1.TXT"));
  }
}

TEST(QueryPrintTest, EmptyFieldsAndNulsInListEntryAndLabel) {
  ScratchDirectory dir;
  PhoneRecord entry = BlankRecord;
  // Turns every field into blanks first, so that Address2 below is the only one holding NULs.
  for (int k = 1; k <= kFieldCount; ++k) AssignField(entry, k, "");
  AssignField(entry.LastName, "Doe");
  AssignField(entry.Address1, "  1 Elm  ");
  entry.Address2.fill('\0');  // never typed into: sent as it is stored
  AssignField(entry.Phone, "555");
  AssignField(entry.Country, "US");
  WriteEntries({entry});
  // A list entry, then a label of the same entry.
  ASSERT_EQ(RunHeadless("key q\nkey p\nkey Tab\nkey q\nkey l\nkey n\nkey Tab\n"), 0);
  const std::string nuls(30, '\0');
  // Blanks are trimmed at both ends, but the 30 NULs are not. With city, state and zip empty only
  // the fixed separators remain: five blanks after the comma in the list entry (2 + 3), four in
  // the label (1 + 3). The label's name line keeps the blank that joins the two names, hence "
  // Doe".
  const std::string want =
      Lines({"", "", kRule, "", "Doe", "1 Elm", nuls, ",     ", "US", "555", "", kRule}) +
      Lines({" Doe", "1 Elm", nuls, ",    ", "US", ""});
  EXPECT_EQ(FileText("LPT1.TXT"), want);
}

TEST(QueryPrintTest, EachYesPrintsTwoTestLabelsAndEscIsNoAnswer) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  // Yes, Yes, Esc (ignored), Yes, No; then Esc in the search form.
  ASSERT_EQ(RunHeadless("key q\nkey l\nkey y\nkey Y\nkey Esc\nkey y\nkey n\nkey Esc\n"), 0);
  std::string want;
  // Three answers of Yes at two labels each give six, and six lines a label give the 36 below. The
  // final Esc leaves the search form before any entry is printed.
  for (int i = 0; i < 6; ++i) want += kTestLabel;
  const std::string got = FileText("LPT1.TXT");
  EXPECT_EQ(CountLines(got), 36);
  EXPECT_EQ(got, want);
}

TEST(QueryPrintTest, LabelsGoOnAfterTestLabelsForTheMatchesOnly) {
  ScratchDirectory dir;
  WritePhoneBook(12);
  // "2" in FirstName: entries 2 and 12.
  ASSERT_EQ(RunHeadless("key q\nkey l\nkey y\nkey n\ntype 2\nkey Tab\n"), 0);
  auto label = [](int n) {
    const std::string t = std::to_string(n);
    return Lines({"First" + t + " Last" + t, t + " Main Street", "Suite " + t,
                  "City" + t + ", State" + t + "   Z" + t, "Country" + t, ""});
  };
  EXPECT_EQ(FileText("LPT1.TXT"), kTestLabel + kTestLabel + label(2) + label(12));
}

TEST(QueryPrintTest, BlankThenATextIsTrimmedAndMatchesInFileOrder) {
  ScratchDirectory dir;
  std::vector<PhoneRecord> entries;
  for (const char* name : {"Anne", "Bob", "JOAN", "Brian", "Eve", "dave"}) {
    PhoneRecord r = NumberedEntry(1);
    AssignField(r.FirstName, name);
    entries.push_back(r);
  }
  WriteEntries(entries);
  // The second blank after "type" belongs to the text, so " A" is typed. Untrimmed it would match
  // none of these names; trimmed and with case folded, it misses only Bob and Eve.
  ASSERT_EQ(RunHeadless("key q\nkey l\nkey n\ntype  A\nkey Tab\n"), 0);
  std::string got = FileText("LPT1.TXT");
  std::vector<std::string> firstLines;
  for (std::size_t at = 0; at < got.size();) {
    firstLines.push_back(got.substr(at, got.find(' ', at) - at));
    // Steps over one whole label, which must be exactly six lines, so that the next pass starts at
    // a first name.
    for (int line = 0; line < 6; ++line) at = got.find("\r\n", at) + 2;
  }
  EXPECT_EQ(firstLines, (std::vector<std::string>{"Anne", "JOAN", "Brian", "dave"}));
}

TEST(QueryPrintTest, NotReadyPrinterSkipsEntriesUntilThePageBreakFails) {
  struct Case {
    int matches;
    bool restarts;
  };
  // Entries are skipped silently while the printer is not ready, so five matches end without an
  // error. The sixth needs a page break first, and that failure is reported and restarts the
  // program, which still ends with status 0.
  for (const Case c : {Case{5, false}, Case{6, true}}) {
    ScratchDirectory dir;
    WritePhoneBook(c.matches);
    ::testing::internal::CaptureStderr();
    // After the query the main screen takes the next query; Esc ends it.
    int status = RunHeadless(std::string(kPrintEverything) + "key q\nkey Esc\n",
                             "2024-03-05 21:41:07", {"--lpt1-status", "0x30"});
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists("LPT1.TXT") && !FileText("LPT1.TXT").empty()) << c.matches;
    if (c.restarts) {
      EXPECT_NE(errors.find("LPT1.TXT"), std::string::npos) << errors;
      EXPECT_NE(errors.find("restarting"), std::string::npos) << errors;
    } else {
      EXPECT_EQ(errors, "") << c.matches;
    }
  }
}

TEST(QueryPrintTest, EscDuringAPrintRunEndsItAtTheNextMatch) {
  struct Case {
    const char* jobKeys;
    int printed;
  };
  // One job key is taken before each match is printed, and only Esc stops the run: x, Enter, Esc
  // lets entries 1 and 2 out and stops at the third.
  const Case cases[] = {{"", 3},
                        {"job key Esc\n", 0},
                        {"job key x\njob key Esc\n", 1},
                        {"job key x\njob key Enter\njob key Esc\n", 2}};
  for (const Case& c : cases) {
    ScratchDirectory dir;
    WritePhoneBook(3);
    ASSERT_EQ(RunHeadless(std::string("key q\nkey p\n") + c.jobKeys + "key Tab\n"), 0);
    std::string want;
    for (int n = 1; n <= c.printed; ++n) want += ListEntryOf(n);
    // A run stopped before its first entry may leave no file at all, which counts as empty output.
    std::string got = std::filesystem::exists("LPT1.TXT") ? FileText("LPT1.TXT") : "";
    EXPECT_EQ(got, want) << c.jobKeys;
  }
}

TEST(QueryPrintTest, CommandTakesEachQueryAsOneStream) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  // Test labels and the labels of both entries, then a list of the second.
  ASSERT_EQ(RunHeadless("key q\nkey l\nkey y\nkey n\nkey Tab\nkey q\nkey p\ntype 2\nkey Tab\n",
                        "2024-03-05 21:41:07", {"--lpt1", "|{ echo START; cat; } >> job.txt"}),
            0);
  // The command writes START each time it is started, so the number of STARTs is the number of
  // streams.
  const std::string got = FileText("job.txt");
  EXPECT_EQ(got.substr(0, 6), "START\n");
  std::size_t second = got.find("START\n", 6);
  ASSERT_NE(second, std::string::npos) << got;
  EXPECT_EQ(got.substr(second), "START\n" + ListEntryOf(2));
  // Two test labels and two entry labels of six lines. START ends in a bare LF and would not be
  // counted anyway.
  EXPECT_EQ(CountLines(got.substr(6, second - 6)), 24);
  EXPECT_EQ(got.find("START\n", second + 6), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("LPT1.TXT"));
}

TEST(QueryPrintTest, CommandThatEndsEarlyIsAFailureNotAHangOrACrash) {
  // Three entries come to about 800 bytes, which a pipe can hold after the command has gone; 400
  // come to over 100 KB, more than a Linux pipe holds by default, so the writing itself meets the
  // closed end.
  for (int entries : {3, 400}) {
    ScratchDirectory dir;
    WritePhoneBook(entries);
    ::testing::internal::CaptureStderr();
    int status = RunHeadless(std::string(kPrintEverything) + "key q\nkey Esc\n",
                             "2024-03-05 21:41:07", {"--lpt1", "|exit 3"});
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << entries;
    EXPECT_NE(errors.find("|exit 3"), std::string::npos) << errors;
    EXPECT_NE(errors.find("restarting"), std::string::npos) << errors;
  }
}

}  // namespace
}  // namespace bluefern
