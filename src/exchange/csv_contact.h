// What the columns of a CSV file mean for the phone book: they are found by the header
// row's names, so a file may hold them in any order, lack some and carry others. Besides
// the ten fields' names (and "Given Name", "Family Name", "Surname"), the columns of numbers
// ("Phone", "Mobile Phone", "Business Fax", "Phone 1 - Value" with its "Phone 1 - Type", ...)
// each give a number, and e-mail, company, job title, notes, birthday and web page go to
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

struct CsvColumn {
  enum class Role { kIgnored, kField, kNumber, kNumberType, kComment };
  Role role = Role::kIgnored;
  int field = 0;             // kField: 1 to 10, never Phone or Comment
  std::string type;          // kNumber: the type its name gives ("mobile", "business fax")
  int typeColumn = -1;       // kNumber: the column that holds its type row by row, if any
  CommentKind kind{};        // kComment
  std::string name;          // as the header has it
};

struct CsvColumns {
  std::vector<CsvColumn> columns;
  std::vector<std::string> ignored;  // header cells that name nothing the phone book keeps
};

// Nothing when the header names no field and no number. Names match in any case, blanks,
// dashes and underscores ignored: "First Name" names FirstName; a second column of a field's
// name is ignored.
std::optional<CsvColumns> ColumnsOfHeader(const std::vector<std::string>& header);

// The contact a row gives; cells past the header's columns are left out.
Contact ContactOfRow(const CsvColumns& columns, const CsvRow& row);

}  // namespace bluefern
