// What the columns of a CSV file mean for the phone book: they are found by the header
// row's names, so a file may hold them in any order, lack some and carry others.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <optional>
#include <string>
#include <vector>

#include "exchange/csv_format.h"
#include "exchange/entry_values.h"

namespace bluefern {

struct CsvColumns {
  std::vector<int> field;            // the field (1 to 10) of each column, 0 for none
  std::vector<std::string> ignored;  // header cells that name no field
};

// Nothing when the header names no field. Names match in any case, blanks, dashes and
// underscores ignored: "First Name" names FirstName; a second column of a name is ignored.
std::optional<CsvColumns> ColumnsOfHeader(const std::vector<std::string>& header);

// The entry a row gives; cells past the header's columns are left out.
EntryValues EntryOfRow(const CsvColumns& columns, const CsvRow& row);

}  // namespace bluefern
