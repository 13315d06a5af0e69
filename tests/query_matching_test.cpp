// The query's matching rule and the trimming of search texts, as tables.
#include <gtest/gtest.h>

#include "reports/search_text.h"
#include "store/phone_record.h"

namespace bluefern {
namespace {

struct FieldValue {
  int k;
  std::string text;
};

// An entry of blank-padded fields; fields not named are all blanks.
PhoneRecord Entry(const std::vector<FieldValue>& values) {
  PhoneRecord record = BlankRecord;
  for (int k = 1; k <= kFieldCount; ++k) AssignField(record, k, "");
  for (const FieldValue& value : values) AssignField(record, value.k, value.text);
  return record;
}

SearchText Search(const std::vector<FieldValue>& values) {
  SearchText search;
  for (const FieldValue& value : values) search[value.k - 1] = value.text;
  return search;
}

constexpr int kFirstName = 1, kCity = 5, kState = 6, kZip = 7, kPhone = 8, kCountry = 9,
              kComment = 10;

TEST(QueryMatchingTest, ContainmentWithTheCaseOfLettersFolded) {
  const std::string nuls(20, '\0');
  struct Case {
    std::vector<FieldValue> entry;
    std::vector<FieldValue> search;
    bool matches;
  };
  const Case cases[] = {
      {{{kFirstName, "Anne"}}, {{kFirstName, "an"}}, true},
      {{{kFirstName, "JOAN"}}, {{kFirstName, "an"}}, true},
      {{{kFirstName, "Brian"}}, {{kFirstName, "an"}}, true},
      {{{kFirstName, "Bob"}}, {{kFirstName, "an"}}, false},
      {{{kFirstName, "Smith"}}, {{kFirstName, "SMI"}}, true},
      {{{kFirstName, "Smith"}}, {{kFirstName, "mith"}}, true},
      {{{kFirstName, "Smith"}}, {{kFirstName, "Smith J"}}, false},
      {{{kFirstName, "Smith, J"}}, {{kFirstName, "Smith J"}}, false},
      // The text must be in the field it is given for.
      {{{kCity, "Anne"}}, {{kFirstName, "an"}}, false},
      {{{kState, "NY"}}, {{kState, "ny"}}, true},
      // Two conditions must both hold.
      {{{kCity, "New York"}, {kZip, "10001"}}, {{kCity, "york"}, {kZip, "100"}}, true},
      {{{kCity, "New York"}, {kZip, "20001"}}, {{kCity, "york"}, {kZip, "100"}}, false},
      {{{kCity, "Yorkton"}, {kZip, "10001"}}, {{kCity, "new"}, {kZip, "100"}}, false},
      // No conditions: every entry.
      {{{kFirstName, "Anyone"}}, {}, true},
      // Code page 437's letters with a capital there are folded too: e acute (0x82) finds
      // E acute (0x90) and back, n tilde (0xA4) N tilde (0xA5), sigma (0xE5) Sigma (0xE4).
      {{{kFirstName, "Ren\x82"}}, {{kFirstName, "REN\x90"}}, true},
      {{{kFirstName, "\x90mile"}}, {{kFirstName, "\x82mile"}}, true},
      {{{kFirstName, "Ren\x82"}}, {{kFirstName, "REN\x82"}}, true},
      {{{kCity, "Espa\xA4" "a"}}, {{kCity, "ESPA\xA5" "A"}}, true},
      {{{kComment, "\xE4"}}, {{kComment, "\xE5"}}, true},
      {{{kComment, "\x87" "a"}}, {{kComment, "\x80"}}, true},
      // Accents are not dropped, and a letter with no capital in the code page (a grave,
      // 0x85) stays itself; '[' and '{' differ.
      {{{kFirstName, "Ren\x82"}}, {{kFirstName, "rene"}}, false},
      {{{kFirstName, "\x85"}}, {{kFirstName, "A"}}, false},
      {{{kFirstName, "\x85"}}, {{kFirstName, "\x8E"}}, false},
      {{{kComment, "a{b"}}, {{kComment, "A[B"}}, false},
      {{{kComment, "a@b"}}, {{kComment, "A@B"}}, true},
      // A field of NULs: compared byte for byte like any other.
      {{{kFirstName, nuls}}, {{kFirstName, "a"}}, false},
      {{{kFirstName, nuls}}, {{kFirstName, std::string(3, '\0')}}, true},
      {{{kFirstName, nuls}}, {}, true},
      // The field is taken at full width, trailing blanks included.
      {{{kFirstName, "Ann"}}, {{kFirstName, "n  "}}, true},
      {{{kFirstName, std::string(20, 'x')}}, {{kFirstName, std::string(21, 'x')}}, false},
  };
  for (const Case& c : cases) {
    const PhoneRecord entry = Entry(c.entry);
    const SearchText search = Search(c.search);
    std::string described;
    for (const FieldValue& v : c.search) described += std::to_string(v.k) + ":'" + v.text + "' ";
    for (const FieldValue& v : c.entry)
      described += "in " + std::to_string(v.k) + ":'" + v.text + "' ";
    EXPECT_EQ(EntryMatches(entry, search), c.matches) << described;
  }
}

// A Phone text of digits and separators alone finds those digits whatever separators stand
// between them; every other text, and every other field, keeps containment.
TEST(QueryMatchingTest, PhoneDigitsMatchPastSeparators) {
  struct Case {
    std::vector<FieldValue> entry;
    std::vector<FieldValue> search;
    bool matches;
  };
  const Case cases[] = {
      {{{kPhone, "(555) 010-0100"}}, {{kPhone, "5550100"}}, true},
      {{{kPhone, "555-0100"}}, {{kPhone, "555 0100"}}, true},
      {{{kPhone, "5550100"}}, {{kPhone, "555-0100"}}, true},
      {{{kPhone, "+49 170 1234567"}}, {{kPhone, "170 123"}}, true},
      {{{kPhone, "555 0101"}}, {{kPhone, "5550100"}}, false},
      {{{kPhone, "555 0100 x12"}}, {{kPhone, "010012"}}, false},
      // Other texts: containment as before.
      {{{kPhone, "555 0100 x12"}}, {{kPhone, "0 x1"}}, true},
      {{{kPhone, "+49 170"}}, {{kPhone, "+49170"}}, false},
      // Only the Phone field reads digits this way.
      {{{kZip, "100-01"}}, {{kZip, "10001"}}, false},
      // With another condition, both must hold.
      {{{kPhone, "(555) 010-0100"}, {kCity, "Boston"}}, {{kPhone, "5550100"}, {kCity, "york"}}, false},
  };
  for (const Case& c : cases) {
    std::string described = "'" + c.search[0].text + "' in '" + c.entry[0].text + "'";
    EXPECT_EQ(EntryMatches(Entry(c.entry), Search(c.search)), c.matches) << described;
  }
}

// With the user's country known, a Phone text that reads as a number finds the entries whose
// Phone reads as the same number, in the entry's Country where it names one; the digits rule
// and containment still find what they found.
TEST(QueryMatchingTest, PhoneNumbersMatchByTheirInternationalForm) {
  struct Case {
    const char* region;
    std::vector<FieldValue> entry;
    const char* search;
    bool matches;
  };
  const Case cases[] = {
      {"US", {{kPhone, "(212) 555-0100"}}, "+12125550100", true},
      {"US", {{kPhone, "(212) 555-0100"}}, "1 212 555 0100", true},
      {"US", {{kPhone, "+1 212 5550100"}}, "(212) 555-0100", true},
      {"US", {{kPhone, "(212) 555-0100 x12"}}, "+1 212 555 0100", true},
      {"US", {{kPhone, "(212) 555-0100"}}, "+1 212 555 0100 x12", false},
      {"US", {{kPhone, "(212) 555-0101"}}, "+12125550100", false},
      {"DE", {{kPhone, "030 1234567"}}, "+49 30 1234567", true},
      {"DE", {{kPhone, "+49(0)30123456"}}, "030/123456", true},
      {"GB", {{kPhone, "020 7946 0000"}}, "+44 20 7946 0000", true},
      {"IT", {{kPhone, "06 1234 5678"}}, "+39 06 1234 5678", true},
      {"JP", {{kPhone, "03-1234-5678"}}, "+81 3 1234 5678", true},
      {"KR", {{kPhone, "02-312-3456"}}, "+82 2 312 3456", true},
      {"FR", {{kPhone, "01 23 45 67 89"}}, "+33 1 23 45 67 89", true},
      // Read in the entry's country.
      {"US", {{kPhone, "030 1234567"}, {kCountry, "Germany"}}, "+49 30 1234567", true},
      {"US", {{kPhone, "030 1234567"}}, "+49 30 1234567", false},
      {"GB", {{kPhone, "(703) 555-0142"}, {kCountry, "Bavaria"}}, "+17035550142", false},
      // No country to read in: the digits rule and containment alone.
      {"", {{kPhone, "(212) 555-0100"}}, "+12125550100", false},
      {"", {{kPhone, "(212) 555-0100"}}, "212 555 0100", true},
      // Part of a number is no number: the digits rule finds it.
      {"US", {{kPhone, "(212) 555-0100"}}, "555 0100", true},
  };
  for (const Case& c : cases) {
    std::string described = std::string(c.region) + " '" + c.search + "' in '" + c.entry[0].text + "'";
    SearchText search = Search({{kPhone, c.search}});
    PhoneSearch phone(c.search, Region::FromCode(c.region));
    EXPECT_EQ(EntryMatches(Entry(c.entry), search, &phone), c.matches) << described;
  }
}

}  // namespace
}  // namespace bluefern
