// What the columns of a CSV file mean for the phone book: they are found by the header
// row's names, so a file may hold them in any order, lack some and carry others. Besides
// the ten fields' names (and "Given Name", "Family Name", "Surname"), the columns of numbers
// ("Phone", "Mobile Phone", "Business Fax", "Phone 1 - Value" with its "Phone 1 - Type", ...)
// each give a number, the address columns of Google's, Outlook's and Thunderbird's exports
// give the address, and e-mail, company, job title, notes, birthday and web page go to
// Comment, as the mail programs' and phones' exports name them.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <optional>
#include <string>
#include <vector>

#include "exchange/contact.h"
#include "exchange/csv_format.h"

namespace bluefern {

// The parts of an address as CSV exports name them: "Home Street", "Address 1 - City",
// "Work ZipCode", "Business Country/Region".
enum class AddressPart {
  kStreet,
  kStreet2,
  kStreet3,
  kExtended,
  kPoBox,
  kCity,
  kState,
  kZip,
  kCountry
};
inline constexpr int kAddressParts = 9;

// A birthday in three columns, as Thunderbird writes it.
enum class DatePart { kYear, kMonth, kDay };

struct CsvColumn {
  enum class Role {
    kIgnored,
    kField,
    kNumber,
    kNumberType,
    kComment,
    kAddress,      // a part of one of the addresses
    kAddressType,  // what an address is, row by row ("Home", "Work")
    kBirthday,     // a part of a birthday written in three columns
  };
  Role role = Role::kIgnored;
  int field = 0;        // kField: 1 to 10, never Phone or Comment
  std::string type;     // kNumber: the type its name gives ("mobile", "business fax")
  int typeColumn = -1;  // kNumber: the column that holds its type row by row, if any
  CommentKind kind{};   // kComment
  std::string address;  // kAddress, kAddressType: which address ("home", "address 1")
  AddressPart part{};   // kAddress
  DatePart datePart{};  // kBirthday
  std::string name;     // as the header has it
};

struct CsvColumns {
  std::vector<CsvColumn> columns;
  std::vector<std::string> ignored;  // header cells that name nothing the phone book keeps
};

// Nothing when the header names no field and no number. Names match in any case, blanks,
// dashes and underscores ignored: "First Name" names FirstName; a second column of a field's
// name is ignored.
std::optional<CsvColumns> ColumnsOfHeader(const std::vector<std::string>& header);

// The contact a row gives; cells past the header's columns are left out. Of several
// addresses, the home address is taken (a column named "Home ...", or an "Address N" that its
// type column calls home), else the first that holds anything; the others are not kept.
Contact ContactOfRow(const CsvColumns& columns, const CsvRow& row);

}  // namespace bluefern
