// The phone-number library (Google's libphonenumber, as Debian packages it) and the one way
// this folder reads a written number with it. For the sources of src/numbers/ alone: it
// brings in the library's headers, which no other layer sees.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kNumbers);

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <optional>
#include <string>
#include <string_view>

#include "numbers/region.h"

namespace bluefern {

using PhoneLibraryNumber = i18n::phonenumbers::PhoneNumber;

// The library's one instance; the first call loads its dialing plans.
const i18n::phonenumbers::PhoneNumberUtil& PhoneLibrary();

struct ReadNumber {
  PhoneLibraryNumber number;  // without its extension
  std::string extension;      // digits, empty for none
  std::string region;         // the region whose plan the number belongs to ("US" for +1 212)
};

// A number written with digits, visual separators and an optional leading +, then perhaps an
// extension after ";ext=", "ext.", "ext", "x" or a "," pause, and valid in its country's
// plan. Written with + or with the international access code of from (where the user dials
// from), it is read as written; in national form, in the plan of country (the country of
// the entry it belongs to) where the library knows that plan, else in from's. With neither
// known only numbers written with + are read. Nothing for anything else: letters, dial
// modifiers (* # ! W P T), a number too short or too long, a range the country does not use.
std::optional<ReadNumber> ReadWrittenNumber(std::string_view text,
                                            const std::optional<Region>& from,
                                            const std::optional<Region>& country);

// Why a number is not read.
enum class Unread {
  kNone,            // it is
  kNotInPlan,       // no number of the plan it is read in
  kLocal,           // national form without the trunk prefix its plan writes: a local number
  kCountryUnknown,  // national form, and the entry's Country names no country
};

struct MainNumberReading {
  std::optional<ReadNumber> read;  // without an extension
  Unread why = Unread::kNone;
  std::string plan;  // kNotInPlan, kLocal: the region of the plan it was read in
};

// main (digits, separators and a leading +, no extension) read as ReadWrittenNumber reads it,
// and further: a number written with 00 where from's plan has no such number is read as
// written with +; one in national form not at all where countryUnknown, nor where it lacks
// the trunk prefix with which its plan writes it; and in France's plan (FR and its overseas
// departments) a national number is read in whichever of them has it.
MainNumberReading ReadMainNumber(std::string_view main, const std::optional<Region>& from,
                                 const std::optional<Region>& country, bool countryUnknown);

// Whether the two regions dial each other's numbers in one national plan although their
// country codes differ (France and its overseas departments).
bool ShareNationalPlan(const std::string& a, const std::string& b);

// The digits of text, every other character left out.
std::string DigitsOf(std::string_view text);

// text without the blanks at its ends.
std::string_view WithoutOuterBlanks(std::string_view text);

}  // namespace bluefern
