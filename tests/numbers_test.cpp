// Phone numbers read with the phone-number library: the digits dialed from each country, the
// short forms an import stores, the region of a locale name and the digits-only search.
#include <gtest/gtest.h>

#include "numbers/country.h"
#include "numbers/dial_digits.h"
#include "numbers/number_text.h"
#include "numbers/region.h"
#include "numbers/stored_form.h"
#include "numbers/tel_uri.h"

namespace bluefern {
namespace {

std::optional<Region> At(const char* code) { return Region::FromCode(code); }

// What DialDigits makes of a number, in one text for a table: the digits, "as written: " and
// the digits, or "refused".
std::string Dialed(const char* region, std::string_view stored, const char* country = "",
                   const char* prefix = "") {
  DialContext context{At(region), RegionOfCountryField(country), "", prefix};
  if (!context.country) context.unknownCountry = country;
  DialedNumber dialed = DialDigits(stored, context);
  switch (dialed.how) {
    case DialedNumber::How::kByPlan:
      EXPECT_EQ(dialed.note, "");
      return dialed.digits;
    case DialedNumber::How::kAsWritten:
      EXPECT_LE(dialed.note.size(), kAsWrittenNote) << dialed.note;
      return "as written: " + dialed.digits;
    case DialedNumber::How::kRefused:
      EXPECT_NE(dialed.note, "");
      EXPECT_EQ(dialed.digits, "");
      return "refused";
  }
  return "?";
}

struct DialCase {
  const char* region;
  const char* stored;
  const char* dialed;        // as Dialed gives it
  const char* country = "";  // the entry's Country field
  const char* prefix = "";   // InternationalPrefix of VMODEM.CFG
};

void ExpectDialed(const std::vector<DialCase>& cases) {
  for (const DialCase& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " \"" + c.stored + "\" Country \"" + c.country +
                 "\" prefix \"" + c.prefix + "\"");
    EXPECT_EQ(Dialed(c.region, c.stored, c.country, c.prefix), c.dialed);
  }
}

// What a person in each country dials, from that country's dialing plan (international access
// code, trunk prefix), for numbers written as its people and its contacts programs write
// them, with the Country field of the entry they are from.
TEST(DialDigitsTest, WhatAPersonInEachCountryDials) {
  ExpectDialed({
      // United States: access code 011, trunk prefix 1, never written before the ten digits.
      {"US", "(212) 555-0100", "12125550100"},
      {"US", "+1 212 555 0100", "12125550100"},
      {"US", "+49 30 1234567", "01149301234567"},
      {"US", "(212) 555-0100 x123", "12125550100,123"},
      {"US", "555-01", "as written: 555-01"},
      // United Kingdom: 00, trunk prefix 0.
      {"GB", "020 7946 0000", "02079460000"},
      {"GB", "+44 20 7946 0000", "02079460000"},
      {"GB", "+1 212 555 0100", "0012125550100"},
      {"GB", "020 7946 0000 ext. 12", "02079460000,12"},
      // Germany: 00, trunk prefix 0.
      {"DE", "030 1234567", "0301234567"},
      {"DE", "+49 170 1234567", "01701234567"},
      {"DE", "+49 (0)30 1234567", "0301234567"},
      {"DE", "+1-212-555-0100", "0012125550100"},
      {"DE", "030 1234567;ext=89", "0301234567,89"},
      {"DE", "030 12", "as written: 030 12"},
      // France: 00, trunk prefix 0.
      {"FR", "01 23 45 67 89", "0123456789"},
      {"FR", "+44 20 7946 0000", "00442079460000"},
      {"FR", "+33 1 23 45 67 89 x5", "0123456789,5"},
      {"FR", "01 23 45", "as written: 01 23 45"},
      // Japan: 010, trunk prefix 0.
      {"JP", "03-1234-5678", "0312345678"},
      {"JP", "+1 212 555 0100", "01012125550100"},
      {"JP", "+49 30 1234567", "01049301234567"},
      {"JP", "03-1234-5678 ext. 7", "0312345678,7"},
      {"JP", "03-1234", "as written: 03-1234"},
      // Italy: 00, no trunk prefix: the 0 of a fixed number is dialed from abroad too.
      {"IT", "06 1234 5678", "0612345678"},
      {"IT", "+39 06 1234 5678", "0612345678"},
      {"US", "+39 06 1234 5678", "011390612345678"},
      // India: 00, trunk prefix 0 (also before a mobile number dialed from a fixed line).
      {"IN", "011 2345 6789", "01123456789"},
      {"IN", "+91 98765 43210", "09876543210"},
      {"IN", "+1 212 555 0100", "0012125550100"},
      // Brazil: trunk prefix 0 and access code 00, each followed by the carrier's two digits,
      // which only the number can give.
      {"BR", "0 21 11 2345-6789", "0211123456789"},
      {"BR", "0021 1 212 555 0100", "002112125550100"},
      {"BR", "0 21 11 2345-6789 x3", "0211123456789,3"},
      {"BR", "(11) 2345-6789", "as written: (11) 2345-6789"},
      // Russia: 8, wait for the dial tone, 10.
      {"RU", "+1 212 555 0100", "8W1012125550100"},
      // Within the North American plan another country is dialed as a national number.
      {"CA", "+1 212 555 0100", "12125550100"},
      // Blanks around a number are no part of it.
      {"DE", "  030 1234567  ", "0301234567"},
      {"DE", "  030 12  ", "as written: 030 12"},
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
      {"GB", "020 7946 0000", "02079460000", "GB"},
      {"GB", "(703) 555-0142", "as written: (703) 555-0142", ""},
      // With + or the user's own access code a number names its country itself.
      {"GB", "+49 30 1234567", "0049301234567", "USA"},
      {"GB", "00 1 703 555 0142", "0017035550142", "Germany"},
      {"GB", "00 49 30 1234567", "0049301234567", "USA"},
      // The entry's country's access code is read there too.
      {"GB", "011 49 30 1234567", "0049301234567", "USA"},
      // A number that country's plan does not have is not taken for one of the user's.
      {"GB", "020 7946 0000", "as written: 020 7946 0000", "USA"},
  });
}

// A number written without the trunk prefix that its country's plan writes is a local number,
// dialed in its own area alone: which area it is in the program cannot know.
TEST(DialDigitsTest, ALocalNumberIsDialedAsWritten) {
  ExpectDialed({
      {"DE", "891 2345", "as written: 891 2345"},          // not Munich's 089 12345
      {"DE", "(212) 555-0100", "as written: (212) 555-0100"},  // not Solingen's 0212
      {"DE", "089 1234567", "0891234567"},
      {"AT", "1234567", "as written: 1234567"},             // not Vienna's 01 234567
      {"AT", "01 234567", "01234567"},
      {"AT", "+43 1 234567", "01234567"},
      {"GB", "7946 0000", "as written: 7946 0000"},
      {"FR", "1 23 45 67 89", "as written: 1 23 45 67 89"},
      {"JP", "3-1234-5678", "as written: 3-1234-5678"},
      {"KR", "2-312-3456", "as written: 2-312-3456"},
      {"KR", "02-312-3456", "023123456"},
      {"IL", "3-123-4567", "as written: 3-123-4567"},
      {"IL", "03-123-4567", "031234567"},
      // Plans without a trunk prefix: a national number is written whole.
      {"SG", "6123 4567", "61234567"},
      {"IT", "06 1234 5678", "0612345678"},
      {"US", "212 555 0100", "12125550100"},
      // The entry's country's plan decides.
      {"US", "30 1234567", "as written: 30 1234567", "Germany"},
  });
}

// A Country that names a country in another language, by a common name, or with its letters'
// case and accents changed names it still; one that names none leaves the number as written.
TEST(DialDigitsTest, TheEntrysCountryByAnyName) {
  ExpectDialed({
      {"US", "020 7946 0000", "011442079460000", "UK"},
      {"US", "020 7946 0000", "011442079460000", "U.K."},
      {"US", "020 7946 0000", "011442079460000", "Great Britain"},
      {"US", "020 7946 0000", "011442079460000", "England"},
      {"DE", "(212) 555-0100", "0012125550100", "America"},
      {"US", "020 123 4567", "01131201234567", "Holland"},
      {"JP", "02-312-3456", "0108223123456", "Korea"},
      {"DE", "8 495 123-45-67", "0074951234567", "Russia"},
      {"DE", "0212 123 45 67", "00902121234567", "Turkey"},
      {"DE", "0212 123 45 67", "00902121234567", "T\x9arkiye"},  // code page 437
      {"DE", "0212 123 45 67", "00902121234567", "T\x81RKIYE"},
      {"US", "03-1234-5678", "01181312345678", "Nippon"},
      {"US", "030 1234567", "01149301234567", "Deutschland"},
      {"US", "06 1234 5678", "011390612345678", "Italia"},
      {"DE", "044 123 45 67", "0041441234567", "Schweiz"},
      {"US", "55 1234 5678", "011525512345678", "M\x82xico"},
      {"US", "55 1234 5678", "011525512345678", "MEXICO"},
      {"GB", "01 23 45 67 89", "0033123456789", "Frankreich"},
      {"AT", "030 1234567", "0049301234567", "Deutschland"},
      {"IT", "020 7946 0000", "00442079460000", "Regno Unito"},
      {"KR", "(212) 555-0100", "00112125550100", "America"},
      {"SG", "03-1234-5678", "00181312345678", "Japan"},
      {"IL", "01 23 45 67 89", "0033123456789", "France"},
      {"FR", "030 1234567", "0049301234567", "Allemagne"},
      {"JP", "06 1234 5678", "010390612345678", "ITALIA"},
      // Names no country: a number in national form is not made the user's own.
      {"GB", "(703) 555-0142", "as written: (703) 555-0142", "Bavaria"},
      {"DE", "030 1234567", "as written: 030 1234567", "Bavaria"},
      {"DE", "030 1234567", "as written: 030 1234567", "Free State of Bavaria"},
      // With + the number names its country itself.
      {"US", "+49 30 1234567", "01149301234567", "Bavaria"},
  });
  DialedNumber dialed = DialDigits("030 1234567", {At("DE"), std::nullopt, "Bavaria", ""});
  EXPECT_NE(dialed.note.find("Country \"Bavaria\" names no country"), std::string::npos)
      << dialed.note;
}

// Where the plan leaves the choice of a carrier's access code to the caller, the one most
// lines take; the user's own from VMODEM.CFG over any; where none is known nothing is sent.
TEST(DialDigitsTest, TheAccessCodeAbroad) {
  ExpectDialed({
      {"KR", "+1 212 555 0100", "00112125550100"},
      {"SG", "+1 212 555 0100", "00112125550100"},
      {"IL", "+1 212 555 0100", "0012125550100"},
      {"TW", "+1 212 555 0100", "00212125550100"},
      {"TH", "+1 212 555 0100", "00112125550100"},
      {"CO", "+1 212 555 0100", "00912125550100"},
      {"CL", "+1 212 555 0100", "0012125550100"},
      {"ID", "+1 212 555 0100", "00112125550100"},
      // Plans with one access code: theirs.
      {"AT", "+1 212 555 0100", "0012125550100"},
      {"IT", "+1 212 555 0100", "0012125550100"},
      {"FR", "+1 212 555 0100", "0012125550100"},
      {"US", "+44 20 7946 0000", "011442079460000"},
      {"KR", "+1 212 555 0100", "0070012125550100", "", "00700"},
      {"DE", "+1 212 555 0100", "01012125550100", "", "010"},
      {"DE", "+1 212 555 0100", "+12125550100", "", "+"},  // a phone that takes the +
      {"DE", "+49 30 1234567", "0301234567", "", "010"},   // no access code at home
      {"BR", "+1 212 555 0100", "refused"},
      {"BR", "+1 212 555 0100", "002112125550100", "", "0021"},
      // No country to dial from: a + is no line's access code.
      {"", "+1 212 555 0100", "refused"},
      {"", "+1 212 555 0100", "as written: 001 212 555 0100", "", "00"},
      {"", "(212) 555-0100", "as written: (212) 555-0100"},
      // The regions that share +44 dial abroad with 00 too.
      {"JE", "+1 212 555 0100", "0012125550100"},
      {"IM", "(+1) 212 555 0100 W", "as written: (001) 212 555 0100 W"},
      // A + after a separator is the same +.
      {"", "(+1) 212 555 0100", "refused"},
      {"", "(+1) 212 555 0100", "as written: (001) 212 555 0100", "", "00"},
      {"DE", "(+49) 30 W1234567", "as written: (0049) 30 W1234567"},
  });
  // Each code of the table is one the library's plan of its country takes as its access code
  // abroad: the number dialed reads back as the number.
  for (const char* region : {"BO", "CL", "CO", "ID", "IL", "KH", "KP", "KR", "PW", "SB", "SG",
                             "TH", "TW", "TZ", "UG"}) {
    SCOPED_TRACE(region);
    DialedNumber dialed = DialDigits("+44 20 7946 0000", {At(region), std::nullopt, "", ""});
    ASSERT_EQ(dialed.how, DialedNumber::How::kByPlan) << dialed.note;
    EXPECT_TRUE(dialed.digits.ends_with("442079460000")) << dialed.digits;
    // The library's plan of Indonesia lacks Indosat's 001, which the country's has.
    if (std::string_view(region) == "ID") continue;
    EXPECT_EQ(ShortestStoredForm(dialed.digits, At(region)).value_or(""), "+442079460000")
        << dialed.digits;
  }
}

// Pauses, keypad words, 00, service codes, the French plan; and what is never dialed.
TEST(DialDigitsTest, WhatElseIsSent) {
  ExpectDialed({
      // A run of pauses stays a run, and what follows it follows it.
      {"US", "1-800-555-0199,,,1234", "18005550199,,,1234"},
      {"DE", "030 1234567,,99#", "0301234567,,99#"},
      {"GB", "020 7946 0000,,w123", "02079460000,,W123"},
      {"KR", "02-312-3456,,1234", "023123456,,1234"},
      {"JP", "+81 3-1234-5678,,,9", "0312345678,,,9"},
      // A keypad word is dialed as its keys' digits (ITU E.161).
      {"US", "1-800-FLOWERS", "18003569377"},
      {"US", "1-800-GOT-JUNK", "18004685865"},
      {"DE", "+1 800 FLOWERS", "0018003569377"},
      {"", "1-800-FLOWERS", "as written: 1-800-3569377"},
      {"US", "212-555-O100", "refused"},
      {"US", "212-555-01OO", "refused"},
      // 00 where the user's plan has no number starting so: the access code abroad.
      {"US", "0049 30 1234567", "01149301234567"},
      {"CA", "0044 20 7946 0000", "011442079460000"},
      {"KR", "0049 30 1234567", "00149301234567"},
      {"DE", "0049 30 1234567", "0301234567"},
      // A service code in front stays there; the number after it is read.
      {"US", "*67 212 555 0100", "*6712125550100"},
      {"DE", "#31#030 1234567", "#31#0301234567"},
      {"DE", "*31#+1 212 555 0100", "*31#0012125550100"},
      {"FR", "#31#01 23 45 67 89", "#31#0123456789"},
      {"US", "*70", "as written: *70"},
      // France and its overseas departments share one plan: 0 and nine digits.
      {"FR", "+262 262 12 34 56", "0262123456"},
      {"FR", "0262 12 34 56", "0262123456"},
      {"FR", "0590 12 34 56", "0590123456"},
      {"FR", "0262 12 34 56", "0262123456", "R\x82union"},
      {"RE", "+33 1 23 45 67 89", "0123456789"},
      {"GP", "01 23 45 67 89", "0123456789"},
      {"FR", "+590 590 12 34 56", "0590123456"},
      {"MQ", "+262 262 12 34 56", "0262123456"},
      {"DE", "+262 262 12 34 56", "00262262123456"},
      // Dial modifiers: as written.
      {"US", "9W212 555 0100", "as written: 9W212 555 0100"},
      // Never dialed.
      {"US", "", "refused"},
      {"US", "---", "refused"},
      {"US", "+", "refused"},
      {"DE", "++49 30 1234567", "refused"},
      {"DE", "030+1234567", "refused"},
      {"US", "1234567890123456", "refused"},
      {"", "+49 30 1234 5678 9012 3", "refused"},
      {"US", "555?0100", "refused"},
      {"KR", "+", "refused"},
      {"JP", "03-1234-5678 +1", "refused"},
      {"SG", "6123 4567 8901 2345 6", "refused"},
  });
  // Fifteen digits after the access code are as long as a number gets.
  EXPECT_EQ(Dialed("US", "011 49 30 1234 5678 901"), "011493012345678901");
  EXPECT_EQ(Dialed("US", "011 49 30 1234 5678 9012"), "refused");
  struct Why {
    std::string_view stored;
    const char* says;
  };
  for (const Why& w : {Why{"212-555-O100", "letter O among digits"},
                       Why{"1234567890123456", "16 digits, more than the 15"},
                       Why{"++49 30 1234567", "a + stands only once"},
                       Why{std::string_view("\0\0\0", 3), "no digits"},
                       Why{"---", "no digits"}}) {
    DialedNumber dialed = DialDigits(w.stored, {At("US"), std::nullopt, "", ""});
    EXPECT_NE(dialed.note.find(w.says), std::string::npos) << w.stored << ": " << dialed.note;
  }
  DialedNumber dialed = DialDigits("+1 212 555 0100", {At("BR"), std::nullopt, "", ""});
  EXPECT_NE(dialed.note.find("InternationalPrefix in VMODEM.CFG"), std::string::npos)
      << dialed.note;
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
      // In other languages, by a common name, with letters of any case and accent.
      {"Deutschland", "DE"},
      {"ALLEMAGNE", "DE"},
      {"\x99sterreich", "AT"},  // Österreich
      {"osterreich", "AT"},
      {"Espa\xa4" "a", "ES"},      // España
      {"SCHWEIZ", "CH"},
      {"Guinea-Bissau", "GW"},
      {"guinea bissau", "GW"},
      {"UK", "GB"},
      {"Holland", "NL"},
      {"Vatican", "VA"},
      {"Korea", "KR"},
      {"", ""},
      {"Bavaria", ""},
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
      {"DE", "(703) 555 - 0142", "", ""},  // a local number, no area code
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

// RFC 3966: a local number with a global number's prefix as its context is that global number.
TEST(TelUriTest, NumbersOfLinks) {
  struct Case {
    const char* uri;
    const char* number;
  };
  const Case cases[] = {
      {"tel:1234567;phone-context=+4930", "+49301234567"},
      {"tel:1234567;phone-context=+49-30", "+49301234567"},
      {"tel:(201)555-0123;phone-context=+1", "+12015550123"},
      {"tel:555-0123;EXT=12;phone-context=+1", "+15550123,12"},
      {"tel:7042;phone-context=example.com", "7042"},
      {"tel:+1-201-555-0123;phone-context=+44", "+12015550123"},
      {"tel:+49%2030%20123", "+49 30 123"},
      {"tel:;ext=12", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberOfTelUri(c.uri).value_or("(broken)"), c.number) << c.uri;
  }
  EXPECT_FALSE(NumberOfTelUri("tel:555%2"));
  EXPECT_FALSE(NumberOfTelUri("tel:555;phone-context=%zz"));
  EXPECT_EQ(Dialed("DE", *NumberOfTelUri("tel:1234567;phone-context=+4930")), "0301234567");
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
