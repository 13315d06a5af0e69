// Comma-separated values (RFC 4180) in UTF-8: a header row of the ten field names, then one
// row per entry. Reading finds the columns by the header's names, so a file may hold the
// columns in any order, lack some and carry others.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/entry_values.h"

namespace bluefern {

// The header and one row per entry, each line ended by CR LF. A value holding a comma, a
// quote, a line end or a leading or trailing blank is quoted.
std::string CsvText(const std::vector<EntryValues>& entries);

struct CsvContents {
  std::vector<EntryValues> entries;         // one per row after the header
  std::vector<std::string> ignoredColumns;  // header cells that name no field
  std::vector<std::string> missingFields;   // fields no column names
};

// Nothing when the text does not start with a header row that names at least one field
// (in any case, blanks and underscores ignored: "First Name" names FirstName).
std::optional<CsvContents> ReadCsv(std::string_view text);

}  // namespace bluefern
