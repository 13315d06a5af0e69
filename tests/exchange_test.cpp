// Import and export through the command line's entry point: vCard files shaped like real
// exports, CSV with the awkward cases, files of neither kind, a failed rewrite, the CSV round
// trip on generated phone books, and an imported entry on the main screen.
#include "exchange/exchange.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "main/exchange_command.h"
#include "main/program.h"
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
  // The last line on the error stream, without its line end: the summary.
  std::string Summary() const {
    std::string text = err.substr(0, err.size() - (err.ends_with('\n') ? 1 : 0));
    return text.substr(text.rfind('\n') + 1);
  }
  // Every line before it: the notes.
  std::string Notes() const {
    std::size_t last = err.rfind('\n', err.size() - 2);
    return last == std::string::npos ? "" : err.substr(0, last + 1);
  }
};

// The export to "-" writes to the standard output itself, not through a stream.
Outcome RunRequest(const ExchangeRequest& request) {
  std::ostringstream err;
  ::testing::internal::CaptureStdout();
  int status = RunExchange(request, err);
  return {status, ::testing::internal::GetCapturedStdout(), err.str()};
}

Outcome Import(const std::vector<std::string>& paths) {
  ExchangeRequest request;
  request.importPaths = paths;
  return RunRequest(request);
}

std::vector<PhoneRecord> ReadBook() {
  std::vector<std::uint8_t> bytes = ReadBytes(kPhoneBookName);
  std::vector<PhoneRecord> records(bytes.size() / kRecordBytes);
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * kRecordBytes);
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

TEST(ExchangeTest, VCardCorpusGivesTheirEntries) {
  struct Case {
    std::string file;
    std::vector<std::string> entries;  // code page 437
    std::string summary;
    std::vector<std::string> notes;
  } cases[] = {
      // Quoted-printable in ISO-8859-1 and UTF-8, soft line breaks, bare 2.1 types: an entry
      // for every number with its type, the home address over the work one, a card with only
      // an e-mail, ORG in Comment.
      {"phone_21.vcf",
       {"J\x81rgen|M\x81ller|Gartenweg 3|Hinterhaus|K\x94ln|NRW|50667|+49 30 5550100|"
        "Deutschland|work; Met at the fair call after 6",
        "J\x81rgen|M\x81ller|Gartenweg 3|Hinterhaus|K\x94ln|NRW|50667|+49 171 555019|"
        "Deutschland|cell; Met at the fair call after 6",
        "Anh|Nguyen||||||+1 555 0111||fax; Nguyen Bakery, Front Desk",
        "Anh|Nguyen||||||+1 555 0112||home; Nguyen Bakery, Front Desk",
        "|||||||||nobody@example.org"},
       "added 5 entries; 1 note above",
       {"not kept: a second ADR (" + kData + "phone_21.vcf card 1)"}},
      // Byte-order mark, LF lines, grouped properties with Apple's labels, escaped commas and
      // semicolons, values cut to their widths; the Polish e with a tail becomes a plain e. A
      // number too long for Phone even as E.164 is cut there and kept whole in Comment.
      {"service_30.vcf",
       {"Ana Mar\xA1"
        "a|Ort\xA1z|Calle del Sol 5|Piso 3|Sevilla|Andaluc\xA1"
        "a|41001|+34600555010|Espa\xA4"
        "a|mobile; ana@example.org; Ortiz & Hijos; Prefers WhatsApp; no calls b",
        "Ana Mar\xA1"
        "a|Ort\xA1z|Calle del Sol 5|Piso 3|Sevilla|Andaluc\xA1"
        "a|41001|+34 91 5550101|Espa\xA4"
        "a|work; ana@example.org; Ortiz & Hijos; Prefers WhatsApp; no calls bef",
        "Grzegorz|Brzeczyszczykiewicz-||||||+48225550102||+48 22 555 01 02 ext. 1234; A "
        "comment that is far too long for the s"},
       "added 3 entries; 7 notes above",
       {"entry 1 (" + kData + "service_30.vcf card 1): Phone written as +34600555010 to fit, "
        "every digit kept",
        "entry 3 (" + kData + "service_30.vcf card 2): Phone holds +48225550102, as much as "
        "fits: no form of the number keeps every digit in 14 characters; the whole number "
        "starts Comment",
        "entry 1 (" + kData + "service_30.vcf card 1): Comment cut to 68 characters: NOTE cut short"}},
      // Folded lines (one folded with a tab), a quoted parameter holding a colon, tel: URIs,
      // FN alone; Greek letters code page 437 has stay, the others become their Latin letters.
      {"groups_40.vcf",
       {"Zo\x89|Ashworth|12 Long Lane||Leeds|West Yorkshire|LS1 4AB|+441135550100|"
        "United Kingdom|work; First line of a note that a contacts program folded because it",
        "Zo\x89|Ashworth|12 Long Lane||Leeds|West Yorkshire|LS1 4AB|+447700900123|"
        "United Kingdom|cell; First line of a note that a contacts program folded because it",
        "Alex\xE0n\xEBros|||||||+302105550100||fax; Example Corp., R&D"},
       "added 3 entries; 4 notes above",
       {"not kept: the other names, prefix or suffix of N (" + kData +
        "groups_40.vcf card 1); X-ABADR (" + kData + "groups_40.vcf card 1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDirectory dir;
    Outcome outcome = Import({kData + c.file});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.Summary(), "bluefern: " + c.summary);
    EXPECT_EQ(BookFields(), c.entries);
    for (const std::string& note : c.notes) {
      EXPECT_NE(outcome.Notes().find("bluefern: " + note), std::string::npos)
          << note << " in " << outcome.err;
    }
  }
}

TEST(ExchangeTest, EveryCutIsReportedByEntryAndField) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  Outcome outcome = Import({kData + "service_30.vcf"});
  ASSERT_EQ(outcome.status, 0);
  for (const char* field :
       {"LastName cut to 20", "Phone holds +48225550102, as much as fits", "Comment cut to 68"}) {
    EXPECT_NE(outcome.err.find("entry 6 (" + kData + "service_30.vcf card 2): " + field),
              std::string::npos)
        << field << " in " << outcome.err;
  }
  EXPECT_EQ(outcome.err.find("entry 4 (" + kData + "service_30.vcf card 1): LastName"),
            std::string::npos)
      << outcome.err;
}

// A number too long for Phone is written in the shortest form that keeps every digit, read
// for the country given with --region (or none): national digits for that country's own
// numbers, else E.164; separators dropped from one the library cannot read; cut only when
// even that is too long, the whole number then starting Comment.
TEST(ExchangeTest, LongNumbersKeepEveryDigitForTheRegion) {
  const std::string csv =
      "FirstName,Phone\n"
      "A,+49 170 1234567\n"
      "B,+1 (212) 555-0100\n"
      "C,(0170) 123-45-67\n"
      "D,+1 212 555 0100 ext. 12345\n"
      "E,030 1234567\n";
  struct Case {
    std::vector<std::string> region;  // the option, or none
    std::vector<std::string> phones;  // entry A to E: Phone, and Comment where it has one
  };
  const Case cases[] = {
      {{"--region", "DE"},
       {"01701234567", "+12125550100", "01701234567", "+12125550100|+1 212 555 0100 ext. 12345",
        "030 1234567"}},
      {{"--region", "us"},
       {"+491701234567", "2125550100", "01701234567", "2125550100|+1 212 555 0100 ext. 12345",
        "030 1234567"}},
      {{},
       {"+491701234567", "+12125550100", "01701234567", "+12125550100|+1 212 555 0100 ext. 12345",
        "030 1234567"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region.empty() ? "no region" : c.region[1]);
    ScratchDirectory dir;
    WriteText("in.csv", csv);
    std::vector<std::string> args = c.region;
    args.insert(args.end(), {"--import", "in.csv"});
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(RunProgram(args), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> phones;
    for (const PhoneRecord& record : ReadBook()) {
      std::string fields = Fields(record);  // FirstName|...|Phone|Country|Comment
      std::vector<std::string> parts;
      for (std::size_t at = 0, bar; at <= fields.size(); at = bar + 1) {
        bar = std::min(fields.find('|', at), fields.size());
        parts.push_back(fields.substr(at, bar - at));
      }
      phones.push_back(parts[7] + (parts[9].empty() ? "" : "|" + parts[9]));
    }
    EXPECT_EQ(phones, c.phones);
    EXPECT_NE(err.find("entry 1 (in.csv line 2): Phone written as " + c.phones[0].substr(0, 13)),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("entry 4 (in.csv line 5): Phone holds " +
                       c.phones[3].substr(0, c.phones[3].find('|')) + ", as much as fits"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("Phone cut"), std::string::npos) << err;
    EXPECT_EQ(err.find("entry 5 "), std::string::npos) << err;
  }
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
       "phone,Email,last name,FIRST_NAME,Birthday,Shoe size\n555-0101,a@b.c,Lee,Kim,1990-01-01,9\n",
       {"Kim|Lee||||||555-0101||a@b.c; 1990-01-01"},
       "column \"Shoe size\" names nothing the phone book keeps"},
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

// A card or row that is broken costs at most itself: the ones after it come in, and the
// summary's notes name what was broken.
TEST(ExchangeTest, BrokenCardsAndRowsLoseNothingAfterThem) {
  struct Case {
    const char* name;
    std::string file;
    std::string text;
    std::vector<std::string> entries;
    std::vector<std::string> notes;  // each found on the error stream
  } cases[] = {
      {"a card without END:VCARD before two good ones", "in.vcf",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Broken;Ann\r\nTEL:1\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Good;Bo\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nN:Good;Cy\r\nEND:VCARD\r\n",
       {"Ann|Broken||||||1||", "Bo|Good||||||||", "Cy|Good||||||||"},
       {"in.vcf card 1 (line 1): no END:VCARD"}},
      {"a file cut off in its last card", "in.vcf",
       "BEGIN:VCARD\nN:Good;Bo\nEND:VCARD\nBEGIN:VCARD\nN:Cut;Cy\nTEL:55",
       {"Bo|Good||||||||", "Cy|Cut||||||55||"},
       {"in.vcf card 2 (line 4): no END:VCARD"}},
      {"a quoted-printable value ending in = right before END:VCARD", "in.vcf",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Soft;Ann\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3Bb=\r\n"
       "END:VCARD\r\nBEGIN:VCARD\r\nN:Next;Bo\r\nEND:VCARD\r\n",
       {"Ann|Soft||||||||a;b=", "Bo|Next||||||||"},
       {}},
      {"an AGENT's card inside a 2.1 card belongs to it", "in.vcf",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Boss;Ann\r\nAGENT:\r\nBEGIN:VCARD\r\nN:Aide;Bo\r\n"
       "END:VCARD\r\nTEL:2\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Next;Cy\r\nEND:VCARD\r\n",
       {"Ann|Boss||||||2||", "Cy|Next||||||||"},
       {"not kept: AGENT (in.vcf card 1)"}},
      {"a line with no colon", "in.vcf", "BEGIN:VCARD\nN:Ok;Ann\nsomething odd\nEND:VCARD\n",
       {"Ann|Ok||||||||"},
       {"in.vcf line 3: no \":\" and so no property"}},
      {"a CSV row whose quote is never closed", "in.csv",
       "FirstName,Phone\nAnn,\"555\nBo,556\n\"Cy\",557\n",
       {"Ann|||||||555||", "Bo|||||||556||", "Cy|||||||557||"},
       {"in.csv line 2: a quote opened in this row is never closed"}},
      {"a stray quote inside an unquoted CSV cell is a character", "in.csv",
       "FirstName,Comment\r\nAnn,5'11\"\r\nBo,\"two\r\nlines\"\r\n",
       {"Ann|||||||||5'11\"", "Bo|||||||||two  lines"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WriteText(c.file, c.text);
    Outcome outcome = Import({c.file});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(BookFields(), c.entries);
    for (const std::string& note : c.notes) {
      EXPECT_NE(outcome.err.find(note), std::string::npos) << note << " in " << outcome.err;
    }
    if (c.notes.empty()) {
      EXPECT_EQ(outcome.Notes(), "");
    }
  }
}

// Values that used to be lost or spoiled without a word.
TEST(ExchangeTest, ValuesComeInWholeOrTheNotesSaySo) {
  struct Case {
    const char* name;
    std::string card;  // the lines between BEGIN:VCARD and END:VCARD
    std::vector<std::string> entries;
    std::string note;  // found on the error stream, when not empty
  } cases[] = {
      {"a parameter's quote never closed", "N:Q;Ann\r\nTEL;TYPE=\"cell:555-1234\r\n",
       {"Ann|Q||||||555-1234||cell"},
       ""},
      {"an encoded ; of a 2.1 note", "N:Q;Ann\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3Bb\r\n",
       {"Ann|Q||||||||a;b"},
       ""},
      {"a tel: link's extension", "N:Q;Ann\r\nTEL;VALUE=uri:tel:+1-555-0100;ext=42\r\n",
       {"Ann|Q||||||+15550100,42||"},
       ""},
      {"control characters in a name", "N:Q\x01\x02;Ann\r\n", {"Ann|Q||||||||"},
       "entry 1 (in.vcf card 1): LastName: 2 control characters made blank"},
      {"nothing but control characters", "N:\x01;\x02\r\n", {},
       "in.vcf card 1: nothing but control characters; skipped"},
      {"a letter code page 437 lacks", "N:\xE4\xB8\xAD;Ann\r\n", {"Ann|?||||||||"},
       "LastName: 1 character that code page 437 lacks made \"?\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WriteText("in.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\n" + c.card + "END:VCARD\r\n");
    Outcome outcome = Import({"in.vcf"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(BookFields(), c.entries);
    if (c.note.empty()) {
      EXPECT_EQ(outcome.Notes(), "");
    } else {
      EXPECT_NE(outcome.err.find(c.note), std::string::npos) << outcome.err;
    }
  }
}

// A spreadsheet's "Unicode text" is UTF-16 with a byte-order mark: read. Without the mark,
// or with a NUL byte in UTF-8 text, the refusal says what is wrong.
TEST(ExchangeTest, Utf16AndNulBytes) {
  ScratchDirectory dir;
  // ASCII text as UTF-16 in either byte order.
  auto utf16 = [](const std::string& text, bool little) {
    std::string out;
    for (char c : text) out += little ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
  };
  // é is one unit of UTF-16.
  std::string little = "\xFF\xFE" + utf16("FirstName,Phone\r\nJos", true) +
                       std::string("\xE9\0", 2) + utf16(",555\r\n", true);
  std::string big = "\xFE\xFF" + utf16("FirstName,Phone\r\nJos", false) +
                    std::string("\0\xE9", 2) + utf16(",555\r\n", false);
  std::string bare = utf16("FirstName,Phone\r\nAnn,555\r\n", true);
  big[big.size() - 7] = '6';  // another number, so not a double
  WriteText("little.csv", little);
  WriteText("big.csv", big);
  Outcome read = Import({"little.csv", "big.csv"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(BookFields(),
            (std::vector<std::string>{"Jos\x82|||||||555||", "Jos\x82|||||||565||"}));

  struct Refusal {
    std::string text, says;
  } refusals[] = {
      {bare, "bare.csv is UTF-16 text without a byte-order mark"},
      {std::string("FirstName,Phone\nAnn,555\0\n", 26), "bare.csv holds a NUL byte on line 2"},
  };
  for (const Refusal& r : refusals) {
    WriteText("bare.csv", r.text);
    Outcome refused = Import({"bare.csv"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(r.says), std::string::npos) << refused.err;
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
      ImportFiles(files, book, {"in.csv"}, std::nullopt);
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
// among them: exported as CSV, as vCard and as a vdir and imported again into an empty phone
// book, every entry comes back byte for byte, NULs as blanks, and the empty ones are
// skipped and counted. A vdir's files come back in name order, not in the phone book's.
TEST(ExchangeTest, RoundTripKeepsEveryEntry) {
  std::mt19937 random(2024);
  for (const char* target : {"book.csv", "book.vcf", "vdir/"}) {
    for (int book = 0; book < 4; ++book) {
      SCOPED_TRACE(std::string(target) + " book " + std::to_string(book));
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
      WritePhoneBook(records);
      ExchangeRequest out;
      out.exportPath = target;
      Outcome exported = RunRequest(out);
      ASSERT_EQ(exported.status, 0) << exported.err;
      EXPECT_NE(exported.err.find("skipped " + std::to_string(empty) + " empty"),
                std::string::npos)
          << exported.err;
      WriteText(kPhoneBookName, "");
      const bool vdir = std::string(target).ends_with('/');
      // A fresh phone book: with the last sync's state, the folder's cards are those of
      // entries erased here, which an import does not bring back.
      if (vdir) std::filesystem::remove("VEDIROZ.SYN");
      Outcome imported = Import({target});
      ASSERT_EQ(imported.status, 0) << imported.err;
      const std::string added =
          std::to_string(kept.size()) + (kept.size() == 1 ? " entry" : " entries");
      if (vdir) {
        EXPECT_TRUE(imported.err.starts_with("bluefern: synced vdir/: the phone book " + added +
                                             " added, 0 changed, 0 erased;"))
            << imported.err;
      } else {
        EXPECT_EQ(imported.err, "bluefern: added " + added + "\n");
      }
      std::vector<PhoneRecord> back = ReadBook();
      ASSERT_EQ(back.size(), kept.size());
      auto byBytes = [](const PhoneRecord& a, const PhoneRecord& b) {
        return std::memcmp(a.Bytes().data(), b.Bytes().data(), kRecordBytes) < 0;
      };
      if (std::string(target).ends_with('/')) {
        std::sort(back.begin(), back.end(), byBytes);
        std::sort(kept.begin(), kept.end(), byBytes);
      }
      for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(std::memcmp(back[i].Bytes().data(), kept[i].Bytes().data(), kRecordBytes), 0)
            << "entry " << i + 1 << ": " << Fields(back[i]) << " for " << Fields(kept[i]);
      }
    }
  }
}

// Each number of a card or a row is an entry of its own; what an entry has no field for
// goes to Comment in a fixed order, and the notes name what did not fit or is not kept.
TEST(ExchangeTest, OneEntryPerNumberAndCommentInItsOrder) {
  struct Case {
    const char* name;
    std::string file, text;
    std::vector<std::string> entries;
    std::vector<std::string> notes;
  } cases[] = {
      {"a phone's card", "in.vcf",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Kim;;;\r\nURL:https://kim.example\r\n"
       "TEL;TYPE=CELL:555-0101\r\nNOTE:Met in Leeds\r\nTEL;TYPE=WORK,VOICE:555-0102\r\n"
       "EMAIL:kim@example.org\r\nTITLE:Editor\r\nBDAY:1990-04-01\r\nORG:Daily;News\r\n"
       "TEL:555-0103\r\nPHOTO;ENCODING=b:AAAA\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Roe;Jo;;;\r\nPHOTO;ENCODING=b:AAAA\r\nEND:VCARD\r\n",
       {"Kim|Lee||||||555-0101||cell; kim@example.org; Daily, News; Editor; Met in Leeds; 1990-04-01",
        "Kim|Lee||||||555-0102||work; kim@example.org; Daily, News; Editor; Met in Leeds; 1990-04-01",
        "Kim|Lee||||||555-0103||kim@example.org; Daily, News; Editor; Met in Leeds; 1990-04-01; http",
        "Jo|Roe||||||||"},
       {"entry 1 (in.vcf card 1): Comment cut to 68 characters: URL left out",
        "entry 2 (in.vcf card 1): Comment cut to 68 characters: URL left out",
        "entry 3 (in.vcf card 1): Comment cut to 68 characters: URL cut short",
        "not kept: PHOTO (2 times, the first in.vcf card 1)"}},
      {"a mail program's columns", "in.csv",
       "First Name,Last Name,Home Phone,Mobile Phone,Business Fax,E-mail Address,Company,Notes\r\n"
       "Ann,Bo,555-1,555-2,,ann@example.org,Acme,Likes tea\r\n,,,,,,,\r\n",
       {"Ann|Bo||||||555-1||home; ann@example.org; Acme; Likes tea",
        "Ann|Bo||||||555-2||mobile; ann@example.org; Acme; Likes tea"},
       {}},
      {"a contacts service's pairs of type and value", "in.csv",
       "Given Name,Family Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\n"
       "Cy,Do,* Mobile,555-3 ::: 555-4,Work,555-5\n",
       {"Cy|Do||||||555-3||mobile", "Cy|Do||||||555-4||mobile", "Cy|Do||||||555-5||work"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    WriteText(c.file, c.text);
    Outcome outcome = Import({c.file});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(BookFields(), c.entries);
    for (const std::string& note : c.notes) {
      EXPECT_NE(outcome.Notes().find("bluefern: " + note + "\n"), std::string::npos)
          << note << " in " << outcome.err;
    }
    if (c.notes.empty()) {
      EXPECT_EQ(outcome.Notes(), "");
    }
  }
}

// An entry equal in all ten fields to one in the phone book, or to one read before, is
// counted and not added: a second import adds nothing, nor does importing an export.
TEST(ExchangeTest, NoDoubles) {
  ScratchDirectory dir;
  WritePhoneBook(3);
  WriteText("in.csv", "FirstName,Phone\nAnn,1\nBo,2\nAnn,1\nBo,2  \n");
  Outcome first = Import({"in.csv"});
  EXPECT_EQ(first.err, "bluefern: added 2 entries, already there 2\n");
  Outcome second = Import({"in.csv"});
  EXPECT_EQ(second.err, "bluefern: added 0 entries, already there 4\n");
  std::vector<std::uint8_t> before = ReadBytes(kPhoneBookName);
  for (const char* target : {"all.csv", "all.vcf"}) {
    SCOPED_TRACE(target);
    ExchangeRequest out;
    out.exportPath = target;
    ASSERT_EQ(RunRequest(out).status, 0);
    EXPECT_EQ(Import({target}).err, "bluefern: added 0 entries, already there 5\n");
    EXPECT_EQ(ReadBytes(kPhoneBookName), before);
  }
}

TEST(ExchangeTest, ImportGoesPastAFullSizedPhoneBook) {
  ScratchDirectory dir;
  WritePhoneBook(32767);
  WriteText("in.csv", "LastName,FirstName\nAfter,One\nAfter,Two\n");
  Outcome outcome = Import({"in.csv"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "bluefern: added 2 entries\n");
  std::vector<PhoneRecord> book = ReadBook();
  ASSERT_EQ(book.size(), 32769u);
  EXPECT_EQ(Fields(book[0]), Fields(testing::NumberedEntry(1)));
  EXPECT_EQ(Fields(book[32766]), Fields(testing::NumberedEntry(32767)));
  EXPECT_EQ(Fields(book[32768]), "Two|After||||||||");
  // Past 32 767 entries the phone book still opens on its last page.
  ASSERT_EQ(RunHeadless("shot main.ppm\n"), 0);
  Shot shot("main.ppm");
  EXPECT_TRUE(ShowsText(shot, "Two"));
  EXPECT_TRUE(ShowsText(shot, "First32767"));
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
