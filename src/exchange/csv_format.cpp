#include "exchange/csv_format.h"

#include <csv.h>

namespace bluefern {
namespace {

std::string Quoted(const std::string& value) {
  bool needs = value.find_first_of(",\"\r\n") != std::string::npos ||
               (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  if (!needs) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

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

// Rows as libcsv hands them over, field by field.
struct Rows {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> current;

  static void Field(void* data, std::size_t length, void* self) {
    static_cast<Rows*>(self)->current.emplace_back(static_cast<const char*>(data), length);
  }
  static void RowEnd(int, void* self) {
    Rows& rows = *static_cast<Rows*>(self);
    rows.rows.push_back(std::move(rows.current));
    rows.current.clear();
  }
};

// Blanks and tabs belong to the values: nothing is trimmed.
int NeverSpace(unsigned char) { return 0; }

}  // namespace

std::string CsvText(const std::vector<EntryValues>& entries) {
  std::string out;
  for (int k = 1; k <= kFieldCount; ++k) {
    out += kFields[k - 1].name;
    out += k < kFieldCount ? "," : "\r\n";
  }
  for (const EntryValues& values : entries) {
    for (int k = 1; k <= kFieldCount; ++k) {
      out += Quoted(values[k - 1]);
      out += k < kFieldCount ? "," : "\r\n";
    }
  }
  return out;
}

std::optional<CsvContents> ReadCsv(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  csv_parser parser;
  if (csv_init(&parser, 0) != 0) throw std::bad_alloc();
  csv_set_space_func(&parser, NeverSpace);
  Rows rows;
  std::size_t parsed =
      csv_parse(&parser, text.data(), text.size(), Rows::Field, Rows::RowEnd, &rows);
  bool failed = parsed != text.size();
  csv_fini(&parser, Rows::Field, Rows::RowEnd, &rows);
  csv_free(&parser);
  if (failed) throw std::bad_alloc();  // only running out of memory stops a lenient parse
  if (rows.rows.empty()) return std::nullopt;

  const std::vector<std::string>& header = rows.rows.front();
  std::vector<int> columnField;
  CsvContents contents;
  bool namesAny = false;
  std::array<bool, kFieldCount> named{};
  for (const std::string& cell : header) {
    int k = FieldNamed(cell);
    if (k != 0 && named[k - 1]) k = 0;  // a second column of the same name is extra
    columnField.push_back(k);
    if (k == 0) {
      contents.ignoredColumns.push_back(cell);
    } else {
      named[k - 1] = true;
      namesAny = true;
    }
  }
  if (!namesAny) return std::nullopt;
  for (int k = 1; k <= kFieldCount; ++k) {
    if (!named[k - 1]) contents.missingFields.push_back(kFields[k - 1].name);
  }
  for (std::size_t r = 1; r < rows.rows.size(); ++r) {
    EntryValues values;
    const std::vector<std::string>& row = rows.rows[r];
    for (std::size_t c = 0; c < row.size() && c < columnField.size(); ++c) {
      if (columnField[c] != 0) values[columnField[c] - 1] = row[c];
    }
    contents.entries.push_back(std::move(values));
  }
  return contents;
}

}  // namespace bluefern
