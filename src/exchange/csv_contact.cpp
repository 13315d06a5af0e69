#include "exchange/csv_contact.h"

namespace bluefern {
namespace {

std::string Normalised(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '_' || c == '-') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// The field (1 to 10) a header cell names, or 0.
int FieldNamed(std::string_view cell) {
  std::string name = Normalised(cell);
  for (int k = 1; k <= kFieldCount; ++k) {
    if (name == Normalised(kFields[k - 1].name)) return k;
  }
  return 0;
}

}  // namespace

std::optional<CsvColumns> ColumnsOfHeader(const std::vector<std::string>& header) {
  CsvColumns columns;
  std::array<bool, kFieldCount> named{};
  bool namesAny = false;
  for (const std::string& cell : header) {
    int k = FieldNamed(cell);
    if (k != 0 && named[k - 1]) k = 0;
    columns.field.push_back(k);
    if (k == 0) {
      columns.ignored.push_back(cell);
    } else {
      named[k - 1] = true;
      namesAny = true;
    }
  }
  if (!namesAny) return std::nullopt;
  return columns;
}

EntryValues EntryOfRow(const CsvColumns& columns, const CsvRow& row) {
  EntryValues values;
  for (std::size_t c = 0; c < row.cells.size() && c < columns.field.size(); ++c) {
    if (columns.field[c] != 0) values[columns.field[c] - 1] = row.cells[c];
  }
  return values;
}

}  // namespace bluefern
