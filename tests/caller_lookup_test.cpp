// Who is calling: the phone book's entry for a reported number in whatever form either is
// written, and what the box, the log and --watch say of a caller without one.
#include "main/caller_lookup.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace bluefern {
namespace {

// Builds a record for the phone book file; a country left out is stored as an empty field.
PhoneRecord Entry(const std::string& first, const std::string& last, const std::string& phone,
                  const std::string& country = "") {
  // Starting from the blank record gives the fields not assigned below defined contents.
  PhoneRecord record = BlankRecord;
  AssignField(record.FirstName, first);
  AssignField(record.LastName, last);
  AssignField(record.Phone, phone);
  AssignField(record.Country, country);
  return record;
}

TEST(CallerLookupTest, TheReportedNumberFindsItsEntryWhateverFormEitherIsWrittenIn) {
  // Declared before files, so it is destroyed after it and the directory outlasts the object that
  // reads from it.
  testing::ScratchDirectory dir;
  testing::WritePhoneBook({Entry("Ada", "Lovelace", "+442079460000", "UK"),
                           Entry("Grace", "Hopper", "(703) 555-0142", "USA"),
                           Entry("Hedy", "Lamarr", "+1 213 5550177"),
                           Entry("Local", "Only", "555-0110")});
  Files files;
  const std::optional<Region> us = Region::FromCode("US");
  struct Case {
    std::string reported;
    // The region the call is received in; nullopt when it is not known.
    std::optional<Region> from;
    std::string name;  // empty: no entry
  };
  // A leading 1, a plus or the book's punctuation makes no difference, and 442079460000 finds the
  // UK entry even without its plus. Matching the tail is not enough: 8045550142 shares 5550142
  // with Grace Hopper's number but has area 804 instead of 703.
  const Case cases[] = {
      {"7035550142", us, "Grace Hopper"},
      {"17035550142", us, "Grace Hopper"},
      {"+17035550142", us, "Grace Hopper"},
      {"2135550177", us, "Hedy Lamarr"},
      {"442079460000", us, "Ada Lovelace"},
      {"7035550143", us, ""},
      {"8045550142", us, ""},  // the same last digits in another area
      {"7035550142", std::nullopt, "Grace Hopper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    std::optional<CallerEntry> entry =
        FindCallerInFile(files, ReadCallerNumber(c.reported), c.from);
    // A missing entry is compared as an empty name, which is how the table writes "not found".
    EXPECT_EQ(entry ? entry->name : "", c.name);
  }
  // A private number has no digits to compare, so it must match no entry.
  EXPECT_FALSE(FindCallerInFile(files, ReadCallerNumber("P"), us));
}

TEST(CallerLookupTest, ACallerWithoutAnEntryIsSaidAsTheNetworkReportedIt) {
  struct Case {
    std::vector<std::string> lines;
    std::string who, number;
  };
  // A reported name comes first, then a text for the state of the number. Two hundred nines exceed
  // the twenty digits ReadCallerNumber accepts, so that caller is unknown and no number is shown.
  // With no lines at all, a fresh CallerId counts as unavailable.
  const Case cases[] = {
      {{"NMBR = 5550100", "NAME = SMITH J"}, "SMITH J", "5550100"},
      {{"NMBR = 5550100"}, "Unknown caller", "5550100"},
      {{"NMBR = P", "NAME = P"}, "Private number", ""},
      {{"NMBR = O", "NAME = O"}, "Number unavailable", ""},
      {{}, "Number unavailable", ""},
      {{"NMBR = " + std::string(200, '9')}, "Unknown caller", ""},
  };
  for (const Case& c : cases) {
    CallerId caller;
    for (const std::string& line : c.lines) caller.Take(ReadModemReport(line));
    EXPECT_EQ(CallerWho(caller, std::nullopt), c.who);
    EXPECT_EQ(CallerNumberShown(caller, std::nullopt), c.number);
  }
  // With an entry, both the name and the number come from the phone book: the number appears as
  // written there, "(703) 555-0142", not as the reported 7035550142.
  CallerId caller;
  caller.Take(ReadModemReport("NMBR = 7035550142"));
  CallerEntry entry{2, "Grace Hopper", "(703) 555-0142", "USA"};
  EXPECT_EQ(CallerWho(caller, entry), "Grace Hopper");
  EXPECT_EQ(CallerNumberShown(caller, entry), "(703) 555-0142");
}

}  // namespace
}  // namespace bluefern
