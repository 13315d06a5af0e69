// Import and export through the command line's entry point: vCard files shaped like real
// exports, CSV with the awkward cases, files of neither kind, a failed rewrite, the CSV round
// trip on generated phone books, and an imported entry on the main screen.
#include "exchange/exchange.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "main/exchange_command.h"
#include "platform/failure.h"
#include "pty_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::ReadBytes;
using testing::RunHeadless;
using testing::ScratchDirectory;
using testing::Shot;
using testing::WritePhoneBook;
using testing::WriteText;

const std::string kData = std::string(BLUEFERN_SOURCE_DIR) + "/tests/data/";

struct Outcome {
  int status;
  std::string out, err;
};

Outcome RunRequest(const ExchangeRequest& request) {
  std::ostringstream out, err;
  int status = RunExchange(request, out, err);
  return {status, out.str(), err.str()};
}

Outcome Import(const std::vector<std::string>& paths) {
  ExchangeRequest request;
  request.importPaths = paths;
  return RunRequest(request);
}

std::vector<PhoneRecord> ReadBook() {
  std::vector<std::uint8_t> bytes = ReadBytes(kPhoneBookName);
  std::vector<PhoneRecord> records(bytes.size() / kRecordBytes);
  std::memcpy(records.data(), bytes.data(), records.size() * kRecordBytes);
  return records;
}

// The ten fields of an entry in code page 437, trailing blanks dropped, joined by "|".
std::string Fields(const PhoneRecord& record) {
  std::string out;
  for (int k = 1; k <= kFieldCount; ++k) {
    std::string text = FieldText(record, k);
    text.erase(text.find_last_not_of(' ') + 1);
    out += (k > 1 ? "|" : "") + text;
  }
  return out;
}

std::vector<std::string> BookFields() {
  std::vector<std::string> out;
  for (const PhoneRecord& record : ReadBook()) out.push_back(Fields(record));
  return out;
}

TEST(ExchangeTest, VCardCorpusGivesTheirEntries) {
  struct Case {
    std::string file;
    std::vector<std::string> entries;  // code page 437
    std::string summary;
  } cases[] = {
      // Quoted-printable in ISO-8859-1 and UTF-8, soft line breaks, bare 2.1 types: the
      // preferred cell number, the home address over the work one, a card with only an
      // e-mail skipped, ORG standing in for a missing NOTE, a home number over a fax.
      {"phone_21.vcf",
       {"J\x81rgen|M\x81ller|Gartenweg 3|Hinterhaus|K\x94ln|NRW|50667|+49 171 555019|"
        "Deutschland|Met at the fair call after 6",
        "Anh|Nguyen||||||+1 555 0112||Nguyen Bakery, Front Desk"},
       "added 2 entries; skipped 1 (1 empty); 0 values cut to fit"},
      // Byte-order mark, LF lines, grouped properties, escaped commas and semicolons, a
      // preferred voice number over an unpreferred cell, values cut to their widths; the
      // Polish e with a tail becomes a plain e.
      {"service_30.vcf",
       {"Ana Mar\xA1"
        "a|Ort\xA1z|Calle del Sol 5|Piso 3|Sevilla|Andaluc\xA1"
        "a|41001|"
        "+34 91 5550101|Espa\xA4"
        "a|Prefers WhatsApp; no calls before 10, please Second line",
        "Grzegorz|Brzeczyszczykiewicz-||||||+48 22 555 01||A comment that is far too long "
        "for the sixty-eight character comment"},
       "added 2 entries; skipped 0; 3 values cut to fit"},
      // Folded lines (one folded with a tab), a quoted parameter holding a colon, tel: URIs,
      // PREF=1 over a work number, FN alone; Greek letters code page 437 has stay, the others
      // become their Latin letters.
      {"groups_40.vcf",
       {"Zo\x89|Ashworth|12 Long Lane||Leeds|West Yorkshire|LS1 4AB|+447700900123|"
        "United Kingdom|First line of a note that a contacts program folded because it was l",
        "Alex\xE0n\xEBros|||||||+30 210 555 01||Example Corp., R&D"},
       "added 2 entries; skipped 0; 2 values cut to fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDirectory dir;
    Outcome outcome = Import({kData + c.file});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.summary + "\n");
    EXPECT_EQ(BookFields(), c.entries);
  }
}

TEST(ExchangeTest, EveryCutIsReportedByEntryAndField) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  Outcome outcome = Import({kData + "service_30.vcf"});
  ASSERT_EQ(outcome.status, 0);
  for (const char* field : {"LastName cut to 20", "Phone cut to 14", "Comment cut to 68"}) {
    EXPECT_NE(outcome.err.find("entry 5 (" + kData + "service_30.vcf card 2): " + field),
              std::string::npos)
        << field << " in " << outcome.err;
  }
  EXPECT_EQ(outcome.err.find("entry 4"), std::string::npos) << outcome.err;
}

TEST(ExchangeTest, CsvCases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
    std::string noteWanted;  // a note on the error stream, when not empty
  } cases[] = {
      {"quoted commas, quotes and line breaks",
       "FirstName,LastName,Phone,Comment\r\n"
       "\"Smith, Jr.\",\"O\"\"Brien\",555-0100,\"two\r\nlines\"\r\n",
       {"Smith, Jr.|O\"Brien||||||555-0100||two  lines"},
       ""},
      {"columns in any order and case, a missing column, extra columns",
       "phone,Email,last name,FIRST_NAME,Birthday\n555-0101,a@b.c,Lee,Kim,1990-01-01\n",
       {"Kim|Lee||||||555-0101||"},
       "column \"Email\" names no field"},
      {"short and long rows, leading blanks kept, a row of empty cells skipped",
       "\xEF\xBB\xBF"
       "FirstName,LastName,City\r\n  Ann\r\n,,\r\nBo,Li,Rome,extra,cells\r\n",
       {"  Ann|||||||||", "Bo|Li|||Rome|||||"},
       ""},
      {"UTF-8 letters to code page 437",
       "FirstName,LastName\nJos\xC3\xA9,\xC5\x81\xC3\xB3\x64\xC5\xBA\n",
       {"Jos\x82|L\xA2"
        "dz||||||||"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WriteText("in.csv", c.text);
    Outcome outcome = Import({"in.csv"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(BookFields(), c.entries);
    if (!c.noteWanted.empty()) {
      EXPECT_NE(outcome.err.find(c.noteWanted), std::string::npos) << outcome.err;
    }
  }
}

TEST(ExchangeTest, FilesOfNeitherKindAddNothing) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"plain text", "Dear Ann,\nsee you on Monday.\n"},
      {"empty", ""},
      {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
      {"CSV without a header naming a field", "who,number\nAnn,555\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WritePhoneBook(2);
    std::vector<std::uint8_t> before = ReadBytes(kPhoneBookName);
    WriteText("good.csv", "FirstName\nAnn\n");
    WriteText("other.vcf", c.text);
    Outcome outcome = Import({"good.csv", "other.vcf"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("other.vcf is neither a vCard file"), std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(ReadBytes(kPhoneBookName), before);
  }
}

// A rewrite that fails at any of its file operations leaves the phone book whole: as it was
// or, when only the flush of the directory after the rename failed, with the whole import.
TEST(ExchangeTest, FailedImportAddsNothingOrEverything) {
  ScratchDirectory dir;
  WriteText("in.csv", "FirstName\nAnn\nBo\n");
  WritePhoneBook(40);
  std::vector<std::uint8_t> before = ReadBytes(kPhoneBookName);
  int unchanged = 0;
  for (std::int64_t at = 1;; ++at) {
    WritePhoneBook(40);
    Files files;
    files.InjectFault({at, ENOSPC, false, true});
    PhoneBook book(files);
    try {
      ImportFiles(files, book, {"in.csv"});
    } catch (const PlatformFailure&) {
      files.CloseAll();
      std::vector<std::uint8_t> after = ReadBytes(kPhoneBookName);
      if (after == before) {
        ++unchanged;
      } else {
        EXPECT_EQ(after.size(), before.size() + 2 * kRecordBytes) << "failure at " << at;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
      }
      continue;
    }
    EXPECT_EQ(ReadBook().size(), 42u) << "no failure from operation " << at;
    break;
  }
  EXPECT_GT(unchanged, 3);
}

// Generated phone books of every code page 437 byte, blanks and NULs, with empty entries
// among them: exported and imported again, every entry comes back byte for byte, NULs as
// blanks, and the empty ones are skipped and counted.
TEST(ExchangeTest, CsvRoundTripKeepsEveryEntry) {
  std::mt19937 random(2024);
  for (int book = 0; book < 6; ++book) {
    SCOPED_TRACE("book " + std::to_string(book));
    ScratchDirectory dir;
    std::vector<PhoneRecord> records(1 + random() % 60);
    std::vector<PhoneRecord> kept;
    int empty = 0;
    for (PhoneRecord& record : records) {
      int kind = random() % 8;
      for (std::uint8_t& byte : record.Bytes()) {
        int roll = random() % 10;
        byte = kind == 0   ? 0
               : kind == 1 ? (roll < 5 ? 0 : ' ')
               : roll < 2  ? ' '
               : roll < 3  ? 0
                           : static_cast<std::uint8_t>(1 + random() % 255);
      }
      PhoneRecord want = record;
      bool isEmpty = true;
      for (std::uint8_t& byte : want.Bytes()) {
        if (byte == 0) byte = ' ';
        isEmpty = isEmpty && byte == ' ';
      }
      if (isEmpty) {
        ++empty;
      } else {
        kept.push_back(want);
      }
    }
    std::string bytes(reinterpret_cast<const char*>(records.data()), records.size() * kRecordBytes);
    WriteText(kPhoneBookName, bytes);
    ExchangeRequest out;
    out.exportPath = "book.csv";
    Outcome exported = RunRequest(out);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.err.find("skipped " + std::to_string(empty) + " empty"), std::string::npos)
        << exported.err;
    WriteText(kPhoneBookName, "");
    Outcome imported = Import({"book.csv"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "added " + std::to_string(kept.size()) +
                                (kept.size() == 1 ? " entry" : " entries") +
                                "; skipped 0; 0 values cut to fit\n");
    std::vector<PhoneRecord> back = ReadBook();
    ASSERT_EQ(back.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(std::memcmp(back[i].Bytes().data(), kept[i].Bytes().data(), kRecordBytes), 0)
          << "entry " << i + 1 << ": " << Fields(back[i]) << " for " << Fields(kept[i]);
    }
  }
}

TEST(ExchangeTest, ImportAppendsToAFullSizedPhoneBook) {
  ScratchDirectory dir;
  WritePhoneBook(32767);
  WriteText("in.csv", "LastName,FirstName\nAfter,One\nAfter,Two\n");
  Outcome outcome = Import({"in.csv"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "added 2 entries; skipped 0; 0 values cut to fit\n");
  std::vector<PhoneRecord> book = ReadBook();
  ASSERT_EQ(book.size(), 32769u);
  EXPECT_EQ(Fields(book[0]), Fields(testing::NumberedEntry(1)));
  EXPECT_EQ(Fields(book[32766]), Fields(testing::NumberedEntry(32767)));
  EXPECT_EQ(Fields(book[32768]), "Two|After||||||||");
}

TEST(ExchangeTest, ExportNamesAndStandardOutput) {
  ScratchDirectory dir;
  WritePhoneBook(2);
  ExchangeRequest request;
  request.exportPath = "-";
  Outcome outcome = RunRequest(request);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.substr(0, outcome.out.find("\r\n")),
            "FirstName,LastName,Address1,Address2,City,State,Zip,Phone,Country,Comment");
  EXPECT_NE(outcome.out.find("\r\nFirst2,Last2,2 Main Street,Suite 2,"), std::string::npos);
  request.exportPath = "book.txt";
  EXPECT_EQ(RunRequest(request).status, 2);
  EXPECT_FALSE(std::ifstream("book.txt").good());
}

// Finds text anywhere on the text grid, in any colour.
bool ShowsText(const Shot& shot, const std::string& text) {
  for (int row = 1; row <= 30; ++row) {
    for (int col = 1; col + static_cast<int>(text.size()) - 1 <= 80; ++col) {
      for (int fg = 0; fg < 16; ++fg) {
        if (shot.TextAtCell(row, col, static_cast<int>(text.size()), Colour(fg)) == text) {
          return true;
        }
      }
    }
  }
  return false;
}

TEST(ExchangeTest, ImportedEntryShowsOnTheMainScreen) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  WriteText("in.csv", "FirstName,LastName,Phone\nImported,Person,555-0199\n");
  ASSERT_EQ(Import({"in.csv"}).status, 0);
  testing::PseudoTerminal modem;
  // The imported entry is the last one: Up selects it, D dials it, a key hangs up.
  ASSERT_EQ(RunHeadless("shot main.ppm\nkey Up\nkey D\nkey x\n", "2024-03-05 21:41:07",
                        {"--com1", modem.SlavePath()}),
            0);
  Shot shot("main.ppm");
  EXPECT_TRUE(ShowsText(shot, "Imported"));
  EXPECT_TRUE(ShowsText(shot, "555-0199"));
  EXPECT_TRUE(ShowsText(shot, "First3"));
  EXPECT_EQ(modem.Received(), "ATDT555-0199;H2M0\rATZ\r");
}

}  // namespace
}  // namespace bluefern
