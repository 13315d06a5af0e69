// A contact as a card or a CSV row holds it, and the phone-book entries it becomes: one for
// each of its numbers (one, without a number, when it has none), each with the name and
// the address, the number in Phone, and in Comment the type of that number and then what
// else the entry has no field for, in a fixed order, as far as it fits.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <optional>
#include <string>
#include <vector>

#include "exchange/entry_values.h"
#include "numbers/region.h"

namespace bluefern {

struct PhoneNumber {
  std::string number;
  std::string type;  // "cell", "work fax", ...; "" for a plain voice number
};

// What goes into Comment after the type of number, in this order.
enum class CommentKind { kEmail, kOrganisation, kTitle, kNote, kBirthday, kUrl };

struct CommentPart {
  CommentKind kind;
  std::string name;  // as the notes name it: "EMAIL", "NOTE", a CSV column's name
  std::string text;
};

struct Contact {
  EntryValues fields;  // every field but Phone and Comment
  std::vector<PhoneNumber> numbers;
  std::vector<CommentPart> parts;  // in the order they were met
  // What the contact held that no entry keeps, by property or column name.
  std::vector<std::string> notKept;
  // A card of a group (KIND:group), which names its members' cards and is no entry.
  bool group = false;
  bool IsEmpty() const;
};

struct ContactEntry {
  EntryValues values;
  // The parts (and the type of number) that Comment could not hold whole: "NOTE cut short",
  // "URL left out"; empty when everything fitted.
  std::vector<std::string> leftOut;
  // FitPhoneNumber wrote the number in a shorter form that keeps every digit; or it could not,
  // and Phone is cut and Comment starts with the whole number.
  bool numberShortened = false;
  bool numberCut = false;
};

// The entries of a contact, in the order of its numbers, read for region (where the user
// dials from, when known) and, for numbers in national form, in the country its Country
// field names (RegionOfCountryField). Comment holds the parts joined by "; ", the type of number first
// (after the whole number, when Phone had to cut it); what passes its 68 characters is cut
// and named in leftOut.
std::vector<ContactEntry> EntriesOf(const Contact& contact, const std::optional<Region>& region);

struct FittedNumber {
  std::string text;
  enum class How { kAsWritten, kShortened, kCut } how = How::kAsWritten;
};

// The number as the 14-character Phone field will hold it: as written when it fits; else the
// shortest form that keeps every digit (kShortened): the national digits for a number of
// region's own country, else E.164 (ShortestStoredForm; a number in national form read in
// country, the entry's, when known), or where that is too long, a number of the entry's
// country in that country's national form with its extension ("03012345678x99"), or for a
// number the phone-number library cannot read, the number without its visual separators; and when even that is too
// long, that form without its extension, or cut to the field where it is still too long
// (kCut).
FittedNumber FitPhoneNumber(const std::string& number, const std::optional<Region>& region,
                            const std::optional<Region>& country);

// Whether number, in code page 437, fits the Phone field as written.
bool FitsPhoneField(const std::string& number);

}  // namespace bluefern
