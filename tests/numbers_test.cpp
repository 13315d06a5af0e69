// Phone numbers read with the phone-number library: the digits dialed from each country, the
// short forms an import stores, the region of a locale name and the digits-only search.
#include <gtest/gtest.h>

#include "numbers/country.h"
#include "numbers/dial_digits.h"
#include "numbers/number_text.h"
#include "numbers/region.h"
#include "numbers/stored_form.h"

namespace bluefern {
namespace {

std::optional<Region> At(const char* code) { return Region::FromCode(code); }

// What a person in each country dials, from that country's dialing plan (international access
// code, trunk prefix), for numbers written as its people and its contacts programs write
// them, with the Country field of the entry they are from. Unreadable numbers go out as they
// are written.
TEST(DialDigitsTest, WhatAPersonInEachCountryDials) {
  struct Case {
    const char* region;
    const char* stored;
    const char* dialed;
    const char* country = "";  // the entry's Country field
  };
  const Case cases[] = {
      // United States: access code 011, trunk prefix 1.
      {"US", "(212) 555-0100", "12125550100"},
      {"US", "+1 212 555 0100", "12125550100"},
      {"US", "+49 30 1234567", "01149301234567"},
      {"US", "(212) 555-0100 x123", "12125550100,123"},
      {"US", "555-01", "555-01"},
      {"US", "*67 212 555 0100", "*67 212 555 0100"},
      // United Kingdom: 00, trunk prefix 0.
      {"GB", "020 7946 0000", "02079460000"},
      {"GB", "+44 20 7946 0000", "02079460000"},
      {"GB", "+1 212 555 0100", "0012125550100"},
      {"GB", "020 7946 0000 ext. 12", "02079460000,12"},
      {"GB", "0800 CALL ME", "0800 CALL ME"},
      // Germany: 00, trunk prefix 0.
      {"DE", "030 1234567", "0301234567"},
      {"DE", "+49 170 1234567", "01701234567"},
      {"DE", "+49 (0)30 1234567", "0301234567"},
      {"DE", "+1-212-555-0100", "0012125550100"},
      {"DE", "030 1234567;ext=89", "0301234567,89"},
      {"DE", "030 12", "030 12"},
      // France: 00, trunk prefix 0.
      {"FR", "01 23 45 67 89", "0123456789"},
      {"FR", "+44 20 7946 0000", "00442079460000"},
      {"FR", "+33 1 23 45 67 89 x5", "0123456789,5"},
      {"FR", "01 23 45", "01 23 45"},
      // Japan: 010, trunk prefix 0.
      {"JP", "03-1234-5678", "0312345678"},
      {"JP", "+1 212 555 0100", "01012125550100"},
      {"JP", "+49 30 1234567", "01049301234567"},
      {"JP", "03-1234-5678 ext. 7", "0312345678,7"},
      {"JP", "03-1234", "03-1234"},
      // India: 00, trunk prefix 0 (also before a mobile number dialed from a fixed line).
      {"IN", "011 2345 6789", "01123456789"},
      {"IN", "+91 98765 43210", "09876543210"},
      {"IN", "+1 212 555 0100", "0012125550100"},
      {"IN", "011 2345 6789 x42", "01123456789,42"},
      {"IN", "011 23", "011 23"},
      // Brazil: trunk prefix 0 and access code 00, each followed by the carrier's two digits,
      // which only the number can give.
      {"BR", "0 21 11 2345-6789", "0211123456789"},
      {"BR", "0021 1 212 555 0100", "002112125550100"},
      {"BR", "0 21 11 2345-6789 x3", "0211123456789,3"},
      {"BR", "(11) 2345-6789", "(11) 2345-6789"},
      {"BR", "+1 212 555 0100", "+1 212 555 0100"},
      // Russia: 8, wait for the dial tone, 10.
      {"RU", "+1 212 555 0100", "8W1012125550100"},
      // Within the North American plan another country is dialed as a national number.
      {"CA", "+1 212 555 0100", "12125550100"},
      // A tel: link's extension, as the command line passes it on.
      {"DE", "+12125550100,12", "0012125550100,12"},
      // Blanks around a number are no part of it.
      {"DE", "  030 1234567  ", "0301234567"},
      {"DE", "  030 12  ", "030 12"},
      // A number in national form is read in the country the entry names: as a US number it
      // is dialed abroad; read in GB it would be a personal number, 070 3555 0142.
      {"GB", "(703) 555-0142", "0017035550142", "USA"},
      {"GB", "(703) 555-0142", "0017035550142", "U.S.A."},
      {"GB", "(703) 555-0142 x12", "0017035550142,12", "united states"},
      {"DE", "(212) 555-0100", "0012125550100", "US"},
      {"US", "030 1234567", "01149301234567", "Germany"},
      {"JP", "030 1234567", "01049301234567", "DEU"},
      {"FR", "020 7946 0000", "00442079460000", "United Kingdom"},
      {"IN", "03-1234-5678", "0081312345678", "Japan"},
      {"US", "01 23 45 67 89", "01133123456789", "France"},
      {"GB", "011 2345 6789", "00911123456789", "India"},
      {"US", "(11) 2345-6789", "011551123456789", "Brazil"},
      {"DE", "030 1234567", "0301234567", "de"},
      // The entry's country is the user's own, or names none: the user's plan.
      {"GB", "020 7946 0000", "02079460000", "GB"},
      {"GB", "(703) 555-0142", "07035550142", "Bavaria"},
      {"GB", "(703) 555-0142", "07035550142", ""},
      // With + or the user's own access code a number names its country itself.
      {"GB", "+49 30 1234567", "0049301234567", "USA"},
      {"GB", "00 1 703 555 0142", "0017035550142", "Germany"},
      {"GB", "00 49 30 1234567", "0049301234567", "USA"},
      // The entry's country's access code is read there too.
      {"GB", "011 49 30 1234567", "0049301234567", "USA"},
      // A number that country's plan does not have is not taken for one of the user's.
      {"GB", "020 7946 0000", "020 7946 0000", "USA"},
      // Unreadable either way: as written.
      {"GB", "0800 CALL ME", "0800 CALL ME", "USA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " \"" + c.stored + "\" Country \"" + c.country + "\"");
    EXPECT_EQ(DialDigits(c.stored, At(c.region), RegionOfCountryField(c.country)), c.dialed);
  }
}

TEST(DialDigitsTest, WithoutAKnownRegionNumbersGoOutAsWritten) {
  for (const char* region : {"", "XX", "ZZ", "UK"}) {
    SCOPED_TRACE(region);
    EXPECT_EQ(DialDigits(" +1 (212) 555-0100 ", At(region)), "+1 (212) 555-0100");
  }
}

TEST(RegionTest, CodesAndLocaleNames) {
  EXPECT_EQ(At("de")->Code(), "DE");
  for (const char* bad : {"", "D", "DEU", "1A", "D-", "\xc3\x84"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(At(bad));
  }
  EXPECT_TRUE(KnownRegion(*At("JP")));
  EXPECT_FALSE(KnownRegion(*At("XX")));
  EXPECT_FALSE(KnownRegion(*At("UK")));  // the United Kingdom's code is GB

  struct Case {
    const char* name;
    const char* region;  // "" for none
  };
  const Case cases[] = {
      {"de_DE.UTF-8", "DE"}, {"en_US", "US"},   {"sr_RS@latin", "RS"}, {"ca_ES.UTF-8@valencia", "ES"},
      {"C", ""},             {"POSIX", ""},     {"C.UTF-8", ""},      {"eo", ""},
      {"eo.UTF-8", ""},      {"ber_MA", "MA"},  {"de_", ""},          {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Region> region = RegionOfLocaleName(c.name);
    EXPECT_EQ(region ? region->Code() : "", c.region);
  }
}

// The Country field names a country by its ISO 3166 codes or its names as iso-codes writes
// them, in code page 437 as the phone book holds it.
TEST(CountryFieldTest, NamesAndCodes) {
  struct Case {
    std::string_view field;
    const char* region;  // "" for none
  };
  const Case cases[] = {
      {"USA", "US"},
      {"U.S.A.", "US"},
      {"us", "US"},
      {"United States", "US"},
      {"UNITED STATES OF AMERICA", "US"},
      {"Germany", "DE"},
      {"DE", "DE"},
      {"deu", "DE"},
      {"Federal Republic of Germany", "DE"},
      {"  the   Netherlands  ", "NL"},
      {"South Korea", "KR"},  // the common name
      {"Korea, Republic of", "KR"},
      {"C\x93te d'Ivoire", "CI"},  // as code page 437 writes the accent
      {"Cote d'Ivoire", "CI"},
      {std::string_view("Japan\0\0\0\0", 9), "JP"},  // a field's unfilled end
      {"", ""},
      {"Bavaria", ""},
      {"UK", ""},  // the United Kingdom's code is GB
      {"Germanyy", ""},
      {"Ger many", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field));
    std::optional<Region> region = RegionOfCountryField(c.field);
    EXPECT_EQ(region ? region->Code() : "", c.region);
  }
}

TEST(StoredFormTest, LongNumbersKeepEveryDigit) {
  struct Case {
    const char* region;  // "" for none
    const char* number;
    const char* stored;        // "" when the library cannot read the number
    const char* country = "";  // the Country of the contact it is from
  };
  const Case cases[] = {
      // Own country: the national digits with the trunk prefix.
      {"DE", "+49 170 1234567", "01701234567"},
      {"DE", "+49 (0)30 1234 5678", "03012345678"},
      {"US", "+1 (212) 555-0100", "2125550100"},
      {"BR", "0 21 (11) 2345-6789", "0211123456789"},
      {"DE", "+49 30 1234567 ext. 12", "0301234567x12"},
      // Another country, or none known: E.164.
      {"US", "+49 170 1234567", "+491701234567"},
      {"GB", "+1 (212) 555-0100", "+12125550100"},
      {"", "+49 170 1234567", "+491701234567"},
      {"XX", "+49 170 1234567", "+491701234567"},
      {"JP", "+81 3-1234-5678", "0312345678"},
      // Still too long (the caller cuts it), or not a number the library reads.
      {"GB", "+1 212 555 0100 ext. 123", "+12125550100x123"},
      {"", "0170 1234567 (mobil)", ""},
      {"", "0170 123 4567 89", ""},
      {"DE", "Zentrale: 030 1234567", ""},
      // National form, read in the contact's country (in DE's plan 07035 550142 is a number).
      {"DE", "(703) 555 - 0142", "+17035550142", "USA"},
      {"DE", "(703) 555 - 0142", "07035550142", ""},
      {"", "(703) 555 - 0142", "+17035550142", "USA"},
      {"US", "030 / 1234 - 5678", "+493012345678", "Germany"},
      {"DE", "030 / 1234 - 5678", "03012345678", "Germany"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " \"" + c.number + "\" Country \"" + c.country + "\"");
    std::optional<std::string> stored =
        ShortestStoredForm(c.number, At(c.region), RegionOfCountryField(c.country));
    EXPECT_EQ(stored.value_or(""), c.stored);
  }
}

TEST(NumberTextTest, DigitsOnlySearch) {
  struct Case {
    const char* search;
    const char* field;
    bool found;
  };
  const Case cases[] = {
      {"5550100", "(555) 010-0100", true},
      {"555 0100", "555-0100", true},
      {"555-0100", "5550100", true},
      {"555.01", "555/0100", true},
      {"0100", "(555) 010-0100", true},
      {"5550100", "555 0101", false},
      // Digits in that order but split by a character that is no separator.
      {"010012", "555 0100 x12", false},
      {"5550100", "555+0100", false},
      {"1212", "+1 212 555", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search) + " in \"" + c.field + "\"");
    std::optional<std::string> digits = DigitsOfSearch(c.search);
    ASSERT_TRUE(digits);
    EXPECT_EQ(HoldsDigits(c.field, *digits), c.found);
  }
  for (const char* other : {"", "  ", "--", "Smith", "+49 170", "x12", "555 0100 x1", "555\x01"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(DigitsOfSearch(other));
  }
}

}  // namespace
}  // namespace bluefern
