// The identity of each entry beside the phone book, and --sync DIR/ with its one-way steps
// --export DIR/ and --import DIR/, run as the command line runs them.
#include "exchange/sync.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "exchange/entry_values.h"
#include "main/exchange_command.h"
#include "store/held_book.h"
#include "store/phone_book.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::NumberedEntry;
using testing::ReadBytes;
using testing::ReadText;
using testing::ScratchDirectory;
using testing::WritePhoneBook;
using testing::WriteText;

std::vector<EntryIdentity> IdsOf(PhoneBook& book) { return book.Identities().ids; }

// The identities as a fresh start reads them, with what it says; handed out, and so saved.
std::vector<EntryIdentity> IdsAtStart(std::string* said = nullptr) {
  Files files;
  PhoneBook book(files);
  book.SetNoteSink([said](const std::string& note) {
    if (said) *said += note + "\n";
  });
  book.SaveIdentities();
  return IdsOf(book);
}

std::vector<PhoneRecord> ReadBook() {
  std::vector<std::uint8_t> bytes = ReadBytes(kPhoneBookName);
  std::vector<PhoneRecord> records(bytes.size() / kRecordBytes);
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * kRecordBytes);
  return records;
}

std::string Trimmed(const PhoneRecord& record, int k) {
  std::string text = FieldText(record, k);
  text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
  return text;
}

// Every change keeps each entry's identity with it: a changed entry its own, an inserted one a
// new one, the others theirs where they move. A run killed once the identities are written but
// before the new records take the phone book's name (the old VEDIROZ.DAT put back) finds the
// identities of the old phone book, as they were.
TEST(EntryIdentityTest, IdentitiesFollowEveryChange) {
  struct Case {
    const char* name;
    void (*change)(PhoneBook&);
    // Where each identity after the change was before it; -1: a new one.
    std::vector<int> from;
  };
  const Case cases[] = {
      {"change entry 3",
       [](PhoneBook& book) {
         book.OpenAsItIs();
         book.WriteRecord(3, NumberedEntry(9));
         book.Close();
       },
       {0, 1, 2, 3, 4}},
      {"insert at 2",
       [](PhoneBook& book) {
         book.OpenAsItIs();
         book.InsertBlank(2);
         book.Close();
       },
       {0, -1, 1, 2, 3, 4}},
      {"erase entry 4",
       [](PhoneBook& book) {
         book.OpenAsItIs();
         book.EraseRecord(4);
       },
       {0, 1, 2, 4}},
      {"sort in reverse",
       [](PhoneBook& book) {
         RecordNumber n = book.OpenAsItIs();
         HeldBook held(book, n);
         const std::uint32_t order[] = {4, 3, 2, 1, 0};
         held.WriteInOrder(book, order);
       },
       {4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    for (bool killed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (killed ? ", killed before the rename" : ""));
      ScratchDirectory dir;
      WritePhoneBook(5);
      const std::vector<EntryIdentity> before = IdsAtStart();
      ASSERT_EQ(before.size(), 5u);
      const std::vector<std::uint8_t> oldBook = ReadBytes(kPhoneBookName);
      Files files;
      PhoneBook book(files);
      c.change(book);
      const std::vector<EntryIdentity> made = IdsOf(book);
      ASSERT_EQ(made.size(), c.from.size());
      for (std::size_t i = 0; i < made.size(); ++i) {
        if (c.from[i] >= 0) {
          EXPECT_EQ(made[i], before[static_cast<std::size_t>(c.from[i])]) << "entry " << i + 1;
        } else {
          for (const EntryIdentity& old : before) EXPECT_NE(made[i], old);
        }
      }
      if (killed) WriteText(kPhoneBookName, std::string(oldBook.begin(), oldBook.end()));
      std::string said;
      EXPECT_EQ(IdsAtStart(&said), killed ? before : made);
      EXPECT_EQ(said, "");
    }
  }
}

// Another program that rewrote the phone book: each entry found again by its contents keeps
// its identity, one changed in its place keeps that place's, a new one gets a new one.
TEST(EntryIdentityTest, AnotherProgramsChangesArePairedByContent) {
  ScratchDirectory dir;
  WritePhoneBook(4);
  const std::vector<EntryIdentity> before = IdsAtStart();
  WritePhoneBook(
      {NumberedEntry(4), NumberedEntry(2), NumberedEntry(3), NumberedEntry(1), NumberedEntry(7)});
  std::string said;
  const std::vector<EntryIdentity> after = IdsAtStart(&said);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0], before[3]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(after[3], before[0]);
  for (const EntryIdentity& old : before) EXPECT_NE(after[4], old);
  EXPECT_NE(said.find("VEDIROZ.DAT is not as VEDIROZ.IDS describes it"), std::string::npos);
  EXPECT_NE(said.find("5 entries were paired again by their contents, 4 kept their identity, "
                      "1 got a new one"),
            std::string::npos)
      << said;

  WritePhoneBook(
      {NumberedEntry(4), NumberedEntry(8), NumberedEntry(3), NumberedEntry(1), NumberedEntry(7)});
  const std::vector<EntryIdentity> edited = IdsAtStart();
  EXPECT_EQ(edited, after) << "an entry changed in place keeps the identity of its place";
}

struct Outcome {
  int status;
  std::string err;
};

Outcome RunCommand(ExchangeRequest request) {
  std::ostringstream err;
  int status = RunExchange(request, err);
  return {status, err.str()};
}

Outcome Sync(const std::string& folder = "vdir/", bool allow = false) {
  ExchangeRequest request;
  request.syncPath = folder;
  request.forceDelete = allow;
  return RunCommand(request);
}

Outcome ExportTo(const std::string& folder = "vdir/") {
  ExchangeRequest request;
  request.exportPath = folder;
  return RunCommand(request);
}

Outcome ImportFrom(const std::string& folder = "vdir/") {
  ExchangeRequest request;
  request.importPaths = {folder};
  return RunCommand(request);
}

std::size_t CardCount(const std::string& folder = "vdir") {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

std::map<std::string, std::string> Cards(const std::string& folder = "vdir") {
  std::map<std::string, std::string> cards;
  for (const auto& entry : fs::directory_iterator(folder)) {
    cards[entry.path().filename().string()] = ReadText(entry.path().string());
  }
  return cards;
}

std::string Summary(const Outcome& outcome) {
  std::string text = outcome.err.substr(0, outcome.err.size() - 1);
  return text.substr(text.rfind('\n') + 1);
}

void ChangeEntry(RecordNumber n, const PhoneRecord& record) {
  Files files;
  PhoneBook book(files);
  book.OpenAsItIs();
  book.WriteRecord(n, record);
  book.Close();
}

void EraseEntry(RecordNumber n) {
  Files files;
  PhoneBook book(files);
  book.OpenAsItIs();
  book.EraseRecord(n);
}

PhoneRecord Entry(const std::string& first, const std::string& last, const std::string& phone) {
  return RecordFromValues({first, last, "", "", "", "", "", phone, "", ""}).record;
}

std::string CardFileOf(const EntryIdentity& id) { return id.Text() + ".vcf"; }

// A card as a phone keeps it: properties that no entry holds, and its own UID and PRODID.
std::string PhoneCard(const std::string& uid, const std::string& tel) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts//EN\r\nUID:" + uid +
         "\r\nFN:Ada Lovelace\r\nN:Lovelace;Ada;;;\r\nTEL;TYPE=CELL:" + tel +
         "\r\nEMAIL:ada@example.org\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\r\n"
         "CATEGORIES:friends\r\nEND:VCARD\r\n";
}

// Both sides' changes since the last sync reach the other side, an entry updated in place and
// a card rewritten in place; removals on each side remove on the other; a change on both
// sides keeps the folder's card and saves the phone book's version.
TEST(SyncTest, ChangesOnEachSideReachTheOther) {
  ScratchDirectory dir;
  WritePhoneBook({Entry("Ada", "Lovelace", "555-0001"), Entry("Alan", "Turing", "555-0002"),
                  Entry("Grace", "Hopper", "555-0003")});
  Outcome first = Sync();
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(Summary(first),
            "bluefern: synced vdir/: the phone book: 0 entries added, 0 changed, 0 erased; the "
            "folder: 3 cards added, 0 changed, 0 removed; 0 in step; skipped 0 empty");
  const std::vector<EntryIdentity> ids = IdsAtStart();
  for (const EntryIdentity& id : ids) {
    ASSERT_TRUE(fs::exists("vdir/" + CardFileOf(id)));
    EXPECT_NE(ReadText("vdir/" + CardFileOf(id)).find("\r\nUID:urn:uuid:" + id.Text() + "\r\n"),
              std::string::npos);
  }
  EXPECT_NE(Summary(Sync()).find("0 cards added, 0 changed, 0 removed; 3 in step"),
            std::string::npos);

  // A phone changes Ada's card (its own PRODID, and properties no entry holds).
  const std::string ada = "vdir/" + CardFileOf(ids[0]);
  WriteText(ada, PhoneCard("urn:uuid:" + ids[0].Text(), "555-0100"));
  EXPECT_NE(Summary(Sync()).find("0 entries added, 1 changed, 0 erased"), std::string::npos);
  ASSERT_EQ(ReadBook().size(), 3u);
  EXPECT_EQ(Trimmed(ReadBook()[0], field::kPhone), "555-0100");
  EXPECT_EQ(Trimmed(ReadBook()[0], field::kComment), "cell; ada@example.org");
  EXPECT_EQ(IdsAtStart(), ids);

  // The phone book changes Ada's number: her card is rewritten in place.
  PhoneRecord changed = ReadBook()[0];
  AssignField(changed, field::kPhone, "555-0199");
  ChangeEntry(1, changed);
  EXPECT_NE(Summary(Sync()).find("0 cards added, 1 changed, 0 removed"), std::string::npos);
  EXPECT_EQ(ReadText(ada), PhoneCard("urn:uuid:" + ids[0].Text(), "555-0199"));

  // Removed on each side.
  fs::remove("vdir/" + CardFileOf(ids[2]));
  EraseEntry(2);
  Outcome removals = Sync();
  EXPECT_NE(Summary(removals).find("0 changed, 1 erased; the folder: 0 cards added, 0 changed, 1 "
                                   "removed"),
            std::string::npos)
      << removals.err;
  ASSERT_EQ(ReadBook().size(), 1u);
  EXPECT_EQ(Cards().size(), 1u);

  // Changed on both sides.
  WriteText(ada, PhoneCard("urn:uuid:" + ids[0].Text(), "555-0777"));
  AssignField(changed, field::kPhone, "555-0888");
  ChangeEntry(1, changed);
  Outcome conflict = Sync();
  EXPECT_NE(conflict.err.find(ada + " and its entry were both changed since the last sync: the "
                                    "card's version is kept in both, the phone book's saved in "
                                    "CONFLICT.VCF"),
            std::string::npos)
      << conflict.err;
  EXPECT_NE(Summary(conflict).find("1 conflict (the folder's card kept"), std::string::npos);
  EXPECT_EQ(Trimmed(ReadBook()[0], field::kPhone), "555-0777");
  EXPECT_NE(ReadText("CONFLICT.VCF").find("555-0888"), std::string::npos);
  EXPECT_EQ(ReadText(ada), PhoneCard("urn:uuid:" + ids[0].Text(), "555-0777"));

  // New on each side; a card's UUID becomes the new entry's identity.
  const std::string uid = "8c3f2a4e-1b2d-4c5e-9f00-112233445566";
  WriteText("vdir/from-phone.vcf", PhoneCard(uid, "555-0300"));
  WritePhoneBook({ReadBook()[0], Entry("Hedy", "Lamarr", "555-0400")});
  Outcome added = Sync();
  EXPECT_NE(Summary(added).find("1 entry added, 0 changed, 0 erased; the folder: 1 card added"),
            std::string::npos)
      << added.err;
  const std::vector<EntryIdentity> now = IdsAtStart();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0], ids[0]);
  EXPECT_EQ(now[2].Text(), uid);
  EXPECT_TRUE(fs::exists("vdir/" + CardFileOf(now[1])));
  EXPECT_NE(Summary(Sync()).find("3 in step"), std::string::npos);
}

// A contact of three numbers is three entries, which stay its one card: an entry erased
// drops its own number from the card, a number changed is written in its own line, and the
// card keeps the rest.
TEST(SyncTest, AContactOfThreeNumbersStaysOneCard) {
  ScratchDirectory dir;
  fs::create_directory("vdir");
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:maria\r\nFN:Maria Garcia\r\nN:Garcia;Maria;;;\r\n"
      "TEL;TYPE=CELL:555-0101\r\nTEL;TYPE=WORK:555-0102\r\nTEL;TYPE=HOME:555-0103\r\n"
      "EMAIL:maria@example.org\r\nEND:VCARD\r\n";
  WriteText("vdir/maria.vcf", card);
  ASSERT_EQ(Sync().status, 0);
  std::vector<PhoneRecord> book = ReadBook();
  ASSERT_EQ(book.size(), 3u);
  EXPECT_EQ(Trimmed(book[1], field::kPhone), "555-0102");
  PhoneRecord home = book[2];
  AssignField(home, field::kPhone, "555-0199");
  ChangeEntry(3, home);
  EraseEntry(2);
  Outcome outcome = Sync();
  EXPECT_NE(Summary(outcome).find("the folder: 0 cards added, 1 changed, 0 removed"),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(ReadText("vdir/maria.vcf"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:maria\r\nFN:Maria Garcia\r\nN:Garcia;Maria;;;"
            "\r\nTEL;TYPE=CELL:555-0101\r\nTEL;TYPE=HOME:555-0199\r\n"
            "EMAIL:maria@example.org\r\nEND:VCARD\r\n");
  EXPECT_NE(Summary(Sync()).find("1 in step"), std::string::npos);
  EXPECT_EQ(ReadBook().size(), 2u);
}

// A folder emptied, or a phone book that lost most of its entries, stops the sync with the
// count, changing nothing; --force-delete lets it go on.
TEST(SyncTest, AnEmptiedSideStopsTheSync) {
  ScratchDirectory dir;
  WritePhoneBook(4);
  ASSERT_EQ(Sync().status, 0);
  const std::map<std::string, std::string> cards = Cards();
  for (const auto& [name, text] : cards) fs::remove("vdir/" + name);
  const std::vector<std::uint8_t> book = ReadBytes(kPhoneBookName);
  Outcome refused = Sync();
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("the sync would erase 4 of the 4 entries of the phone book, as "
                             "their cards are gone from vdir/ (0 cards there now, 4 at the last "
                             "sync"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadBytes(kPhoneBookName), book);
  EXPECT_TRUE(Cards().empty());
  // A phone book that lost three of its four entries.
  for (const auto& [name, text] : cards) WriteText("vdir/" + name, text);
  WritePhoneBook({NumberedEntry(1)});
  Outcome removing = Sync();
  EXPECT_EQ(removing.status, 1);
  EXPECT_NE(removing.err.find("the sync would remove 3 of the 4 cards synced last from vdir/"),
            std::string::npos)
      << removing.err;
  EXPECT_EQ(Cards().size(), 4u);
  Outcome allowed = Sync("vdir/", true);
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_EQ(Cards().size(), 1u);
}

// The one-way steps leave what another program wrote: an export neither reverts a card
// changed elsewhere nor removes a card that merely mentions this program; an import neither
// brings back an entry erased here nor overwrites one changed here.
TEST(SyncTest, OneWayStepsNeitherRemoveNorRevert) {
  ScratchDirectory dir;
  WritePhoneBook({Entry("Ada", "Lovelace", "555-0001"), Entry("Alan", "Turing", "555-0002")});
  ASSERT_EQ(ExportTo().status, 0);
  const std::vector<EntryIdentity> ids = IdsAtStart();
  const std::string ada = "vdir/" + CardFileOf(ids[0]);
  // As khard edits a number: the PRODID stays.
  std::string edited = ReadText(ada);
  edited.replace(edited.find("555-0001"), 8, "555-0111");
  WriteText(ada, edited);
  const std::string planted =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Other;Some;;;\r\nNOTE:PRODID:-//bluefern//bluefern//EN"
      "\r\nEND:VCARD\r\n";
  WriteText("vdir/planted.vcf", planted);
  Outcome out = ExportTo();
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.err.find(ada + " was changed by another program: left as it is; --sync or "
                               "--import the folder to take the change in"),
            std::string::npos)
      << out.err;
  EXPECT_EQ(ReadText(ada), edited);
  EXPECT_EQ(ReadText("vdir/planted.vcf"), planted);
  EXPECT_EQ(ReadBook().size(), 2u);

  Outcome in = ImportFrom();
  EXPECT_NE(Summary(in).find("imported from vdir/: 1 entry added, 1 changed, 0 erased"),
            std::string::npos)
      << in.err;
  EXPECT_EQ(Trimmed(ReadBook()[0], field::kPhone), "555-0111");
  EraseEntry(2);
  Outcome again = ImportFrom();
  EXPECT_EQ(ReadBook().size(), 2u) << "Alan's entry, erased here, is not brought back";
  EXPECT_NE(again.err.find("1 entry erased here since the last sync, its card unchanged"),
            std::string::npos)
      << again.err;
  EXPECT_TRUE(fs::exists("vdir/" + CardFileOf(ids[1])));
  EXPECT_NE(Summary(Sync()).find("1 removed"), std::string::npos);
  EXPECT_FALSE(fs::exists("vdir/" + CardFileOf(ids[1])));
  // A card removed on the phone is not written back by an export.
  fs::remove(ada);
  Outcome gone = ExportTo();
  EXPECT_NE(gone.err.find("1 card removed from the folder since the last sync, its entry "
                          "unchanged here: not written again"),
            std::string::npos)
      << gone.err;
  EXPECT_FALSE(fs::exists(ada));
}

// The folder is read through its descriptor: a card that is a link is not read through, a
// FIFO does not hang the sync, a file larger than any card is not read; each is named and left
// alone. A second sync of the same folder at the same time is refused.
TEST(SyncTest, OddFilesInTheFolderAreLeftAlone) {
  ScratchDirectory dir;
  WritePhoneBook({Entry("Ada", "Lovelace", "555-0001")});
  fs::create_directory("vdir");
  WriteText("secret.vcf", PhoneCard("secret", "555-0666"));
  fs::create_symlink("../secret.vcf", "vdir/link.vcf");
  ASSERT_EQ(::mkfifo("vdir/fifo.vcf", 0600), 0);
  {
    int fd = ::open("vdir/huge.vcf", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{40} << 30), 0);
    ::close(fd);
  }
  Outcome outcome = Sync();
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const char* note : {"vdir/link.vcf is a symbolic link: not read through, and left alone",
                           "vdir/fifo.vcf is not a regular file",
                           "vdir/huge.vcf holds 42949672960 bytes, more than any card"}) {
    EXPECT_NE(outcome.err.find(note), std::string::npos) << note << "\n" << outcome.err;
  }
  EXPECT_EQ(ReadBook().size(), 1u);
  EXPECT_EQ(CardCount(), 4u);

  int held = ::open("vdir", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Outcome locked = Sync();
  ::close(held);
  EXPECT_EQ(locked.status, 1);
  EXPECT_NE(locked.err.find("another program is syncing vdir/ now"), std::string::npos)
      << locked.err;

  // The same for a file named to --import.
  ASSERT_EQ(::mkfifo("in.csv", 0600), 0);
  ExchangeRequest request;
  request.importPaths = {"in.csv"};
  Outcome fifo = RunCommand(request);
  EXPECT_EQ(fifo.status, 1);
  EXPECT_NE(fifo.err.find("in.csv is not a regular file (a FIFO)"), std::string::npos) << fifo.err;
}

// A folder that is another user's symbolic link is refused, naming its owner, before
// anything is read or written there.
TEST(SyncTest, AnotherUsersLinkIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  ScratchDirectory dir;
  WritePhoneBook(1);
  fs::create_directory("target");
  fs::create_symlink("target", "vdir");
  ASSERT_EQ(::lchown("vdir", 65534, 65534), 0);
  Outcome outcome = Sync();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("vdir is a symbolic link that belongs to"), std::string::npos)
      << outcome.err;
  EXPECT_TRUE(fs::is_empty("target"));
}

// A sync that fails at any file operation leaves every card whole, the phone book the old
// one or the new one; the next sync then brings both sides into step, with no contact twice
// and no conflict made up.
TEST(SyncTest, AFailedSyncLosesNothingAndTheNextOneFinishes) {
  int failures = 0;
  for (std::int64_t at = 1;; ++at) {
    ScratchDirectory dir;
    WritePhoneBook({Entry("Ada", "Lovelace", "555-0001"), Entry("Alan", "Turing", "555-0002"),
                    Entry("Grace", "Hopper", "555-0003")});
    ASSERT_EQ(Sync().status, 0);
    const std::vector<EntryIdentity> ids = IdsAtStart();
    WriteText("vdir/" + CardFileOf(ids[0]), PhoneCard("urn:uuid:" + ids[0].Text(), "555-0100"));
    fs::remove("vdir/" + CardFileOf(ids[2]));
    PhoneRecord alan = ReadBook()[1];
    AssignField(alan, field::kPhone, "555-0222");
    ChangeEntry(2, alan);
    WriteText("vdir/new.vcf", PhoneCard("new-one", "555-0500"));
    Files files;
    files.InjectFault({at, EIO, false, true});
    PhoneBook book(files);
    SyncRequest request;
    request.folder = "vdir/";
    try {
      SyncFolder(files, book, request);
    } catch (const PlatformFailure&) {
      ++failures;
    }
    const bool done = at > files.Operations();
    files.InjectFault({});
    files.CloseAll();
    for (const auto& [name, text] : Cards()) {
      EXPECT_FALSE(name.ends_with(".bluefern-tmp") && !done) << name << " at " << at;
      EXPECT_TRUE(text.starts_with("BEGIN:VCARD") && text.ends_with("END:VCARD\r\n"))
          << name << " half written at " << at;
    }
    Outcome next = Sync();
    ASSERT_EQ(next.status, 0) << next.err << " after a failure at " << at;
    // What the failure left half done is finished, not taken for a change on both sides.
    EXPECT_FALSE(fs::exists("CONFLICT.VCF")) << next.err << " after a failure at " << at;
    EXPECT_NE(Summary(Sync()).find("3 in step"), std::string::npos) << "at " << at;
    std::vector<PhoneRecord> records = ReadBook();
    ASSERT_EQ(records.size(), 3u) << "at " << at;
    EXPECT_EQ(Trimmed(records[0], field::kPhone), "555-0100") << "at " << at;
    EXPECT_EQ(Trimmed(records[1], field::kPhone), "555-0222") << "at " << at;
    EXPECT_EQ(Trimmed(records[2], field::kPhone), "555-0500") << "at " << at;
    EXPECT_EQ(Cards().size(), 3u) << "at " << at;
    if (done) break;
  }
  EXPECT_GT(failures, 5);
}

}  // namespace
}  // namespace bluefern
