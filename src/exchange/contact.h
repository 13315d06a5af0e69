// A contact as a card or a CSV row holds it, and the phone-book entries it becomes: one for
// each of its numbers (one, without a number, when it has none), each with the name and
// the address, the number in Phone, and in Comment the type of that number and then what
// else the entry has no field for, in a fixed order, as far as it fits.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <string>
#include <vector>

#include "exchange/entry_values.h"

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
  bool IsEmpty() const;
};

struct ContactEntry {
  EntryValues values;
  // The parts (and the type of number) that Comment could not hold whole: "NOTE cut short",
  // "URL left out"; empty when everything fitted.
  std::vector<std::string> leftOut;
  bool numberShortened = false;  // FitPhoneNumber had to write it without its separators
};

// The entries of a contact, in the order of its numbers. Comment holds the parts joined by
// "; ", the type of number first; what passes its 68 characters is cut and named in
// leftOut.
std::vector<ContactEntry> EntriesOf(const Contact& contact);

// The number as the 14-character Phone field will hold it. Today: as written when it fits;
// a longer one without the blanks, dashes and dots a dialler does not need (then cut where
// it is still too long, and the cut named as any other).
std::string FitPhoneNumber(const std::string& number);

}  // namespace bluefern
