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

#include "exchange/contact.h"
#include "exchange/sync_state.h"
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

// A number too long for Phone keeps its extension in the national form of the entry's country
// where E.164 with it does not fit: Dial reads that form in that country.
TEST(ExchangeTest, ALongNumberKeepsItsExtensionWhereAFormFits) {
  using How = FittedNumber::How;
  struct Case {
    const char* number;
    const char* region;
    const char* country;  // "" for none
    const char* text;
    How how;
  };
  const Case cases[] = {
      {"030 12345678 x99", "US", "DE", "03012345678x99", How::kShortened},
      {"+49 30 12345678 ext. 99", "US", "DE", "03012345678x99", How::kShortened},
      {"+49 30 123456 x99", "US", "DE", "+4930123456x99", How::kShortened},  // E.164 fits
      {"030 12345678 x99", "DE", "DE", "03012345678x99", How::kShortened},
      // Not the entry's country, or none named: no national form is read back so.
      {"+49 30 12345678 x99", "US", "FR", "+493012345678", How::kCut},
      {"+1 212 555 0100 x1234", "DE", "US", "+12125550100", How::kCut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " from " + c.region + " Country " + c.country);
    FittedNumber fitted =
        FitPhoneNumber(c.number, Region::FromCode(c.region), Region::FromCode(c.country));
    EXPECT_EQ(fitted.text, c.text);
    EXPECT_EQ(fitted.how, c.how);
  }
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
       {"Phone written in a shorter form to fit, every digit kept, in 1 entry: entry 1 (" + kData +
        "service_30.vcf card 1) as +34600555010",
        "entry 3 (" + kData + "service_30.vcf card 2): Phone holds +48225550102, as much as "
        "fits: no form of the number keeps every digit in 14 characters; the whole number "
        "starts Comment",
        "entry 1 (" + kData + "service_30.vcf card 1): Comment cut to 68 characters: NOTE cut short"}},
      // Folded lines (one folded with a tab), a quoted parameter holding a colon, tel: URIs,
      // FN alone; a Greek name is written in Latin letters as a whole word, though code page
      // 437 has two of its letters.
      {"groups_40.vcf",
       {"Zo\x89|Ashworth|12 Long Lane||Leeds|West Yorkshire|LS1 4AB|+441135550100|"
        "United Kingdom|work; First line of a note that a contacts program folded because it",
        "Zo\x89|Ashworth|12 Long Lane||Leeds|West Yorkshire|LS1 4AB|+447700900123|"
        "United Kingdom|cell; First line of a note that a contacts program folded because it",
        "Al\x82xandros|||||||+302105550100||fax; Example Corp., R&D"},
       "added 3 entries; 5 notes above",
       {"not kept: the other names, prefix or suffix of N (" + kData +
        "groups_40.vcf card 1); X-ABADR (" + kData + "groups_40.vcf card 1)",
        "words of other scripts written in Latin letters in 1 entry: entry 3 (" + kData +
            "groups_40.vcf card 2), FirstName"}},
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

// The fields of the phone book's entries as UTF-8, "|" between them.
std::vector<std::string> BookText() {
  std::vector<std::string> out;
  for (const std::string& fields : BookFields()) out.push_back(Utf8FromCp437(fields));
  return out;
}

// Files as Google Contacts, desktop Outlook (UTF-8 and its ANSI code page), Thunderbird, an
// Android phone (vCard 2.1, quoted-printable), an iPhone (3.0) and a CardDAV server (4.0)
// write them, in ten languages, each read end to end: every field of every entry, and the
// notes a person reads.
struct ExporterCase {
  std::string file;
  std::vector<std::string> entries;  // UTF-8
  std::string summary;
  std::vector<std::string> notes;  // each on a line of its own, without "bluefern: "
  std::string tel;                 // a TEL line of the vCard 4.0 export of the entries
};

const std::vector<ExporterCase>& ExporterCases() {
  static const std::vector<ExporterCase> cases = {
      // The home address of two (the second street line to Address2), e-mails and numbers
      // split at " ::: ", the type of each number from its type column.
      {"google.csv",
       {"Jürgen|Müller|Gartenweg 3|Hinterhaus|Bonn|NRW|53111|+491715550100|Deutschland|"
        "mobile; jm@example.de; jm@example.com; Messe Köln; 1970-05-14",
        "Jürgen|Müller|Gartenweg 3|Hinterhaus|Bonn|NRW|53111|0221 5550101|Deutschland|"
        "work; jm@example.de; jm@example.com; Messe Köln; 1970-05-14",
        "Jürgen|Müller|Gartenweg 3|Hinterhaus|Bonn|NRW|53111|0221 5550102|Deutschland|"
        "work; jm@example.de; jm@example.com; Messe Köln; 1970-05-14",
        "Ana María|Ortiz|Calle del Sol 5|Piso 3|Sevilla|Andalucía|41001|+34600555010|España|"
        "mobile; Ortiz & Hijos; Gerente; https://ortiz.example",
        "François|Lefèvre||||||01 23 45 67 89||home; f.lefevre@example.fr"},
       "added 5 entries; 3 notes above",
       {"google.csv: 35 columns name nothing the phone book keeps, ignored: \"Name\", "
        "\"Additional Name\", \"Yomi Name\"",
        "not kept: a second address (google.csv line 2)",
        "Phone written in a shorter form to fit, every digit kept, in 2 entries, the first "
        "entry 1 (google.csv line 2) as +491715550100"},
       "item1.TEL;VALUE=text;TYPE=cell:+491715550100\r\nitem1.X-ABLabel:mobile\r\n"},
      // Google's newer columns, "- Label" in place of "- Type", "Organization Name".
      {"google_labels.csv",
       {"Sanne|de Vries|Keizersgracht 1||Amsterdam|Noord-Holland|1015 CJ|06 12345678|"
        "Nederland|mobile; sanne@example.nl; Bakkerij de Vries; Eigenaar",
        "Sanne|de Vries|Keizersgracht 1||Amsterdam|Noord-Holland|1015 CJ|020 555 0100|"
        "Nederland|work; sanne@example.nl; Bakkerij de Vries; Eigenaar"},
       "added 2 entries; 1 note above",
       {"google_labels.csv: 14 columns name nothing the phone book keeps, ignored: \"Middle "
        "Name\", \"Phonetic First Name\""},
       "TEL;VALUE=text;TYPE=work:020 555 0100\r\n"},
      // Every number column a number (Callback, ISDN, Telex too), the home address before
      // the business one, no e-mail display name, no birthday "0/0/00".
      {"outlook_utf8.csv",
       {"Jürgen|Weiß|Gartenstraße 12|Hinterhaus|Grünwald|Bayern|82031|089 5550109|Deutschland|"
        "business fax; juergen@example.de; Weiß GmbH; Meister; ab 6 Uhr",
        "Jürgen|Weiß|Gartenstraße 12|Hinterhaus|Grünwald|Bayern|82031|089 5550100|Deutschland|"
        "business; juergen@example.de; Weiß GmbH; Meister; ab 6 Uhr",
        "Jürgen|Weiß|Gartenstraße 12|Hinterhaus|Grünwald|Bayern|82031|089 5550103|Deutschland|"
        "callback; juergen@example.de; Weiß GmbH; Meister; ab 6 Uhr",
        "Jürgen|Weiß|Gartenstraße 12|Hinterhaus|Grünwald|Bayern|82031|089 5550101|Deutschland|"
        "home; juergen@example.de; Weiß GmbH; Meister; ab 6 Uhr",
        "Jürgen|Weiß|Gartenstraße 12|Hinterhaus|Grünwald|Bayern|82031|089 5550104|Deutschland|"
        "isdn; juergen@example.de; Weiß GmbH; Meister; ab 6 Uhr",
        "Jürgen|Weiß|Gartenstraße 12|Hinterhaus|Grünwald|Bayern|82031|0171 5550102|Deutschland|"
        "mobile; juergen@example.de; Weiß GmbH; Meister; ab 6 Uhr",
        "Jürgen|Weiß|Gartenstraße 12|Hinterhaus|Grünwald|Bayern|82031|5550105|Deutschland|"
        "telex; juergen@example.de; Weiß GmbH; Meister; ab 6 Uhr",
        "Hélène|Dubois|12 rue de la Paix||Paris||75002|06 12 34 56 78|France|"
        "mobile; helene@example.fr; 7/14/1980"},
       "added 8 entries; 2 notes above",
       {"not kept: a second address (outlook_utf8.csv line 2)"},
       "item1.TEL;VALUE=text;TYPE=work,fax:089 5550109\r\nitem1.X-ABLabel:business fax\r\n"},
      {"outlook_ansi.csv",
       {},  // the same entries as outlook_utf8.csv
       "added 8 entries; 3 notes above",
       {"bytes that are not UTF-8 read as Windows-1252, the code page Windows programs write "
        "in Western Europe and the Americas: outlook_ansi.csv\n"},
       "TEL;VALUE=text;TYPE=home:089 5550101\r\n"},
      // Thunderbird's three birthday columns as one date, the comma that ends every line.
      {"thunderbird.csv",
       {"Lukasz|Wójcik|ul. Dluga 5|m. 12|Gdansk|pomorskie|80-831|22 555 01 00|Polska|"
        "work; lukasz@example.pl; Przyklad sp. z o.o.; 1985-03-07",
        "Lukasz|Wójcik|ul. Dluga 5|m. 12|Gdansk|pomorskie|80-831|600 100 200|Polska|"
        "mobile; lukasz@example.pl; Przyklad sp. z o.o.; 1985-03-07",
        "Jirí|Novák|Václavské námestí 1||Praha||110 00|555 0198|Cesko|fax; --12-24",
        "Jirí|Novák|Václavské námestí 1||Praha||110 00|555 0199|Cesko|pager; --12-24"},
       "added 4 entries; 2 notes above",
       {"thunderbird.csv: 8 columns name nothing the phone book keeps, ignored: \"Display "
        "Name\", \"Nickname\", \"Screen Name\", \"Department\", \"Custom 1\", \"Custom 2\", "
        "\"Custom 3\", \"Custom 4\"",
        "not kept: a second address (thunderbird.csv line 2)"},
       "TEL;VALUE=text;TYPE=pager:555 0199\r\n"},
      // Soft line breaks whose next line starts with a blank that is the value's, a label of
      // the phone's own in UTF-8, Cyrillic in Latin letters.
      {"android_21.vcf",
       {"Malgorzata|Kowalska|ul. Wigury 17||Warszawa||02-091|601 234 567|Polska|"
        "cell; m.kowalska@example.pl; Kod do bramy: Code 2580#",
        "Malgorzata|Kowalska|ul. Wigury 17||Warszawa||02-091|22 555 01 23|Polska|"
        "home; m.kowalska@example.pl; Kod do bramy: Code 2580#",
        "Malgorzata|Kowalska|ul. Wigury 17||Warszawa||02-091|29 555 01 24|Polska|"
        "dzialka; m.kowalska@example.pl; Kod do bramy: Code 2580#",
        "Pëtr|Ivanov||||||495 555-01-00||work; Romaska",
        "Pëtr|Ivanov||||||495 555-01-01||work fax; Romaska"},
       "added 5 entries; 2 notes above",
       {"not kept: PHOTO (android_21.vcf card 1)",
        "words of other scripts written in Latin letters in 2 entries, the first entry 4 "
        "(android_21.vcf card 2), FirstName"},
       "TEL;VALUE=text;TYPE=work,fax:495 555-01-01\r\n"},
      // Greek a word at a time, Apple's labels, a company's card whole in LastName.
      {"iphone_30.vcf",
       {"Giorgos|Papadópoulos|Odós Ermoú 12||Athena||105 63|694 123 4567|Elláda|"
        "cell; giorgos@example.gr; 1975-03-01",
        "Giorgos|Papadópoulos|Odós Ermoú 12||Athena||105 63|210 555 0100|Elláda|"
        "main; giorgos@example.gr; 1975-03-01",
        "Giorgos|Papadópoulos|Odós Ermoú 12||Athena||105 63|210 555 0101|Elláda|"
        "work fax; giorgos@example.gr; 1975-03-01",
        "|Anadolu Ticaret A.S.||||||212 555 0100||work; Anadolu Ticaret A.S., Satis",
        "Ayse|Yilmaz||||||532 555 0101||yazlik; Dogum günü, Mayis"},
       "added 5 entries; 2 notes above",
       {"not kept: X-ABADR (iphone_30.vcf card 1)",
        "words of other scripts written in Latin letters in 3 entries, the first entry 1 "
        "(iphone_30.vcf card 1), FirstName"},
       "item1.TEL;VALUE=text;TYPE=voice:210 555 0100\r\nitem1.X-ABLabel:main\r\n"},
      // tel: links, a group's card skipped, an organisation's name whole, Chinese.
      {"carddav_40.vcf",
       {"Åsa|Öberg|Storgatan 1||Stockholm||111 22|+4685550100|Sverige|home; asa@example.se",
        "Åsa|Öberg|Storgatan 1||Stockholm||111 22|+46705550101|Sverige|"
        "cell text; asa@example.se",
        "|ACME Widgets Ltd.||||||+442079460000||work; ACME Widgets Ltd.; https://acme.example",
        "xiao míng|wáng||||||138 0013 8000||cell"},
       "added 4 entries; 2 notes above",
       {"carddav_40.vcf card 2 is a group (KIND:group), which names other cards and holds no "
        "entry; skipped",
        "words of other scripts written in Latin letters in 1 entry: entry 4 "
        "(carddav_40.vcf card 4), FirstName"},
       "TEL;VALUE=text;TYPE=cell,text:+46705550101\r\n"},
  };
  return cases;
}

TEST(ExchangeTest, ExportersFilesGiveEveryField) {
  std::vector<std::string> outlook;
  for (const ExporterCase& c : ExporterCases()) {
    SCOPED_TRACE(c.file);
    ScratchDirectory dir;
    std::filesystem::copy_file(kData + c.file, c.file);
    Outcome outcome = Import({c.file});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.Summary(), "bluefern: " + c.summary);
    if (c.file == "outlook_utf8.csv") outlook = c.entries;
    EXPECT_EQ(BookText(), c.entries.empty() ? outlook : c.entries);
    std::string notes = outcome.Notes();
    for (const std::string& note : c.notes) {
      EXPECT_NE(notes.find("bluefern: " + note), std::string::npos) << note << " in " << notes;
    }
    // The columns a file's header names in vain are one line.
    std::size_t ignored = 0;
    for (std::size_t at = 0; (at = notes.find("ignored", at)) != std::string::npos; ++at) {
      ++ignored;
    }
    EXPECT_LE(ignored, 1u) << notes;
  }
}

// Each exporter's entries exported as vCard 4.0 and 3.0, CSV and a vdir and imported into an
// empty phone book come back byte for byte: the type of each number goes out as its TEL's
// TYPE (and a label where the word is not a TYPE of the version) and comes back the same.
TEST(ExchangeTest, ExportersEntriesComeBackFromEveryExport) {
  for (const ExporterCase& c : ExporterCases()) {
    ScratchDirectory dir;
    ASSERT_EQ(Import({kData + c.file}).status, 0);
    std::vector<std::uint8_t> book = ReadBytes(kPhoneBookName);
    for (const char* target : {"out.vcf", "out3.vcf", "out.csv", "vdir/"}) {
      SCOPED_TRACE(c.file + " to " + target);
      WriteText(kPhoneBookName, std::string(book.begin(), book.end()));
      ExchangeRequest out;
      out.exportPath = target;
      if (std::string(target) == "out3.vcf") out.version = VCardVersion::k3;
      ASSERT_EQ(RunRequest(out).status, 0);
      if (std::string(target) == "out.vcf") {
        EXPECT_NE(testing::ReadText("out.vcf").find("\r\n" + c.tel), std::string::npos)
            << testing::ReadText("out.vcf");
      }
      WriteText(kPhoneBookName, "");
      // A phone book that never synced the folder: to this one, the entries were erased
      // since the export, and a one-way import does not bring back what was erased.
      std::filesystem::remove(kSyncStateName);
      Outcome back = Import({target});
      ASSERT_EQ(back.status, 0) << back.err;
      EXPECT_EQ(back.Notes(), "");
      std::vector<std::uint8_t> now = ReadBytes(kPhoneBookName);
      if (std::string(target).ends_with('/')) {
        std::vector<std::string> a, b;
        for (std::size_t i = 0; i < book.size(); i += kRecordBytes) {
          a.emplace_back(book.begin() + i, book.begin() + i + kRecordBytes);
        }
        for (std::size_t i = 0; i < now.size(); i += kRecordBytes) {
          b.emplace_back(now.begin() + i, now.begin() + i + kRecordBytes);
        }
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(b, a);
      } else {
        EXPECT_EQ(now, book);
      }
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
    EXPECT_NE(err.find("Phone written in a shorter form to fit, every digit kept, in 3 entries, "
                       "the first entry 1 (in.csv line 2) as " + c.phones[0].substr(0, 13)),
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
       "in.csv: 1 column names nothing the phone book keeps, ignored: \"Shoe size\"\n"},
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
      {"UTF-8 with a stray byte of a Windows program",
       "FirstName,LastName\nJos\xC3\xA9,M\xFCller\n", {"Jos\x82|M\x81ller||||||||"},
       "bytes that are not UTF-8 read as Windows-1252, the code page Windows programs write in "
       "Western Europe and the Americas: in.csv\n"},
      {"plain address columns",
       "Name,Street,Zip Code,State/Province,City,Phone\nAnn,1 Elm St,12345,Ohio,Troy,555\n",
       {"||1 Elm St||Troy|Ohio|12345|555||"},
       "in.csv: 1 column names nothing the phone book keeps, ignored: \"Name\"\n"},
      {"Google's labels instead of types, an address whose label says home",
       "First Name,Phone 1 - Label,Phone 1 - Value,Address 1 - Label,Address 1 - City,"
       "Address 2 - Label,Address 2 - City\nAnn,Work Fax,555,Work,Leeds,Home,York\n",
       {"Ann||||York|||555||work fax"},
       "not kept: a second address (in.csv line 2)"},
      {"birthdays in three columns, whole or not at all",
       "First Name,Birth Year,Birth Month,Birth Day\nAnn,1980,1,2\nBo,1990,,\nCy,,,5\n"
       "Di,19x0,1,2\n",
       {"Ann|||||||||1980-01-02", "Bo|||||||||1990", "Cy|||||||||", "Di|||||||||"},
       "not kept: Birth Year, Birth Month and Birth Day that make no date (2 times, the first "
       "in.csv line 4)"},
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
// Imports CARDS as in.vcf into an empty phone book: ENTRIES are the book's fields after it,
// NOTE is found on the error stream (no note at all where it is empty).
void ExpectCardsImported(const std::string& cards, const std::vector<std::string>& entries,
                         const std::string& note) {
  ScratchDirectory dir;
  WriteText("in.vcf", cards);
  Outcome outcome = Import({"in.vcf"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(BookFields(), entries);
  if (note.empty()) {
    EXPECT_EQ(outcome.Notes(), "");
  } else {
    EXPECT_NE(outcome.err.find(note), std::string::npos) << outcome.err;
  }
}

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
      {"a word of another script", "N:\xE4\xB8\xAD;Ann\r\n", {"Ann|zhong||||||||"},
       "words of other scripts written in Latin letters in 1 entry: entry 1 (in.vcf card 1), "
       "LastName"},
      {"a value of a Windows program, in its code page", "N:M\xFCller;J\xFCrgen\r\n",
       {"J\x81rgen|M\x81ller||||||||"},
       "bytes that are not UTF-8 read as Windows-1252, the code page Windows programs write in "
       "Western Europe and the Americas: in.vcf\n"},
      {"a sign that has no letters", "N:\xE2\x98\x8E;Ann\r\n", {"Ann|?||||||||"},
       "LastName: 1 character that code page 437 lacks made \"?\""},
      {"Greek letters that code page 437 has, a dash that it lacks",
       "N:\xCE\xA9\xE2\x80\x93\xCE\xA3;Ann\r\n", {"Ann|\xEA-\xE4||||||||"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCardsImported("BEGIN:VCARD\r\nVERSION:2.1\r\n" + c.card + "END:VCARD\r\n", c.entries,
                        c.note);
  }
}

// Names from the files (the file's own, a column's, a property's) reach the terminal with
// their control bytes escaped: no title set, no colour, no line forged.
TEST(ExchangeTest, NamesInTheNotesCannotDriveTheTerminal) {
  ScratchDirectory dir;
  WriteText("in\nbluefern: added 99 entries.csv",
            "FirstName,\x1B]0;owned\x07,Phone\r\nAnn,x,555\r\n");
  WriteText("card.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Bo\r\nX-\x1B[31mRED:1\r\n"
                        "X-\xC2\x9B" "2J:2\r\nEND:VCARD\r\n");
  Outcome outcome = Import({"in\nbluefern: added 99 entries.csv", "card.vcf"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err,
            "bluefern: in\\x0abluefern: added 99 entries.csv: 1 column names nothing the phone "
            "book keeps, ignored: \"\\x1b]0;owned\\x07\"\n"
            "bluefern: not kept: X-\\x1b[31MRED (card.vcf card 1); X-\\xc2\\x9b2J (card.vcf "
            "card 1)\n"
            "bluefern: added 2 entries; 2 notes above\n");
  WriteText("bad\x1B[2J.vcf", "plain text");
  Outcome refused = Import({"bad\x1B[2J.vcf"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err.find('\x1B'), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("bad\\x1b[2J.vcf is neither"), std::string::npos) << refused.err;
  Outcome missing = Import({"gone\nbluefern: added 99 entries.csv"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "bluefern: cannot open gone\\x0abluefern: added 99 entries.csv: No "
                         "such file or directory\n");
}

// Values that a card writes in ways of its own: the kind of card, a name repeating a value.
TEST(ExchangeTest, KindsOfCardsAndTheirNames) {
  struct Case {
    const char* name;
    std::string cards;
    std::vector<std::string> entries;
    std::string note;  // found on the error stream, when not empty
  } cases[] = {
      {"an organisation's card keeps its name whole, a person's is split",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:ACME Widgets Ltd.\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nEND:VCARD\r\n",
       {"|ACME Widgets Ltd.||||||||", "Ann|Lee||||||||"},
       ""},
      {"Apple's groups are no entries", 
       "BEGIN:VCARD\r\nVERSION:3.0\r\nX-ADDRESSBOOKSERVER-KIND:group\r\nFN:Friends\r\n"
       "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1\r\nEND:VCARD\r\n",
       {},
       "in.vcf card 1 is a group (KIND:group), which names other cards and holds no entry; "
       "skipped"},
      {"an FN that only repeats the number, the note or the address names nobody",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:555-0100\r\nTEL:555-0100\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:Leeds\r\nADR:;;;Leeds;;;\r\nEND:VCARD\r\n",
       {"|||||||555-0100||", "||||Leeds|||||"},
       ""},
      {"a 2.1 label of the phone's own, not UTF-8",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nTEL;X-B\xFCro:555\r\nEND:VCARD\r\n",
       {"Ann|Lee||||||555||b\x81ro"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCardsImported(c.cards, c.entries, c.note);
  }
}

// An entry without a name is shown on a phone by its number (or its Comment or address): the
// card's FN, which the import does not read back as a name.
TEST(ExchangeTest, NamelessEntriesHaveACardName) {
  ScratchDirectory dir;
  std::vector<PhoneRecord> book = {RecordFromValues({"", "", "", "", "", "", "", "555-0100",
                                                     "", "cell; night"}).record,
                                   RecordFromValues({"", "", "", "", "", "", "", "", "",
                                                     "only a note"}).record,
                                   RecordFromValues({"", "", "", "", "Leeds"}).record};
  WritePhoneBook(book);
  ExchangeRequest out;
  out.exportPath = "out.vcf";
  ASSERT_EQ(RunRequest(out).status, 0);
  std::string text = testing::ReadText("out.vcf");
  for (const char* fn : {"\r\nFN:555-0100\r\n", "\r\nFN:only a note\r\n", "\r\nFN:Leeds\r\n"}) {
    EXPECT_NE(text.find(fn), std::string::npos) << fn << " in " << text;
  }
  EXPECT_NE(text.find("\r\nTEL;VALUE=text;TYPE=cell:555-0100\r\nNOTE:night\r\n"),
            std::string::npos)
      << text;
  std::vector<std::string> before = BookFields();
  WriteText(kPhoneBookName, "");
  ASSERT_EQ(Import({"out.vcf"}).status, 0);
  EXPECT_EQ(BookFields(), before);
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
        EXPECT_TRUE(imported.err.starts_with("bluefern: imported from vdir/: " + added +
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
