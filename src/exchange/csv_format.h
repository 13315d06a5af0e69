// Comma-separated values (RFC 4180) in UTF-8: a header row of the ten field names, then one
// row per entry, written; and the rows of any such file read, with the line each starts on.
// What the columns mean for the phone book is csv_contact.h's business.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/entry_values.h"

namespace bluefern {

// The header and one row per entry, each line ended by CR LF. A value holding a comma, a
// quote, a line end or a leading or trailing blank is quoted.
std::string CsvText(const std::vector<EntryValues>& entries);

struct CsvRow {
  std::size_t line = 0;  // where the row starts, from 1
  std::vector<std::string> cells;
};

// Hands every row to each, in file order, until each returns false; empty lines give no
// row, a byte-order mark is skipped, blanks are kept. A quoted cell whose quote is never
// closed would take every row after it: its row is read to the end of its first line
// instead (the quote running to there), that line goes to unclosed, and the rows after it
// are read as rows. Goes over each part of the text at most twice.
void ReadCsvRows(std::string_view text, const std::function<bool(const CsvRow&)>& each,
                 std::vector<std::size_t>& unclosed);

}  // namespace bluefern
