// Any bytes as a CSV file: rows come in the order of their lines, no byte of the text is
// handed over twice (a row read again after a broken quote replaces its first reading), the
// lines of unclosed quotes rise, and every row converts to a record; it never crashes and,
// with the time limit run_fuzzers.sh sets, never takes long on any shape of input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "exchange/csv_contact.h"
#include "exchange/csv_format.h"
#include "exchange/entry_values.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "csv fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bluefern;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lastLine = 0, bytes = 0, lines = 1;
  // Lines end with LF, CR LF or a lone CR.
  for (std::size_t i = 0; i < size; ++i) {
    lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n'));
  }
  std::optional<CsvColumns> columns;
  bool first = true;
  std::vector<std::size_t> unclosed;
  ReadCsvRows(
      text,
      [&](const CsvRow& row) {
        Check(row.line >= lastLine && row.line >= 1 && row.line <= lines, "rows out of order");
        lastLine = row.line;
        for (const std::string& cell : row.cells) bytes += cell.size();
        if (first) {
          columns = ColumnsOfHeader(row.cells);
          first = false;
        } else if (columns) {
          for (const ContactEntry& entry : EntriesOf(ContactOfRow(*columns, row), std::nullopt)) {
            (void)RecordFromValues(entry.values);
          }
        }
        return true;
      },
      unclosed);
  Check(bytes <= text.size(), "bytes handed over twice");
  for (std::size_t i = 1; i < unclosed.size(); ++i) {
    Check(unclosed[i] > unclosed[i - 1], "unclosed quotes out of order");
  }
  return 0;
}
