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

constexpr int kFirstName = 1, kLastName = 2, kCity = 5, kState = 6, kZip = 7, kPhone = 8,
              kComment = 10;

TEST(QueryMatchingTest, ContainmentWithTheLettersAToZFolded) {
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
      // Code page 437's accented letters fold with their capitals: É (0x90) and é (0x82),
      // ñ (0xA4) and Ñ (0xA5), ü (0x81) and Ü (0x9A).
      {{{kFirstName, "\x90mile"}}, {{kFirstName, "\x82mile"}}, true},
      {{{kFirstName, "\x82mile"}}, {{kFirstName, "\x90MILE"}}, true},
      {{{kLastName, "Pe\xA4" "a"}}, {{kLastName, "PE\xA5" "A"}}, true},
      {{{kLastName, "M\x9Aller"}}, {{kLastName, "m\x81ller"}}, true},
      // Folding is of case, not of accents, and letters without a capital stay: é is not e,
      // â (0x83) is not A, and '[' is not '{'.
      {{{kFirstName, "\x90mile"}}, {{kFirstName, "emile"}}, false},
      {{{kFirstName, "\x83me"}}, {{kFirstName, "AME"}}, false},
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

TEST(QueryMatchingTest, TrimBlanksTakesOnlyBlanksFromTheEnds) {
  struct Case {
    std::string text, trimmed;
  };
  const Case cases[] = {
      {" A", "A"},
      {"A ", "A"},
      {"   ", ""},
      {"", ""},
      {" a b ", "a b"},
      {"\tx\t", "\tx\t"},
      {std::string("\0 ", 2), std::string(1, '\0')},
      {"  New  York  ", "New  York"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << "'" << c.text << "'";
}

}  // namespace
}  // namespace bluefern
