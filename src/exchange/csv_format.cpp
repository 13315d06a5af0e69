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

// Blanks and tabs belong to the values: nothing is trimmed.
int NeverSpace(unsigned char) { return 0; }

// libcsv's parser and the row it is filling, handed to libcsv's callbacks. Strict, the parser
// stops where a quote is out of place; lenient, it takes the quote as a character.
class Parser {
 public:
  Parser(bool strict, const std::function<bool(const CsvRow&)>& each) : each_(each) {
    if (csv_init(&parser_, strict ? CSV_STRICT | CSV_STRICT_FINI : 0) != 0) {
      throw std::bad_alloc();
    }
    csv_set_space_func(&parser_, NeverSpace);
  }
  ~Parser() { csv_free(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Feeds text that starts on line `line`; false where the text breaks the strict rules.
  bool Feed(std::string_view text, std::size_t line) {
    if (AtRowStart()) row_.line = line;
    std::size_t parsed = csv_parse(&parser_, text.data(), text.size(), Cell, RowEnd, this);
    if (parsed == text.size()) return true;
    if (csv_error(&parser_) != CSV_EPARSE) throw std::bad_alloc();
    return false;
  }
  // Ends the text; false when a quote is still open (strict only).
  bool Finish() { return csv_fini(&parser_, Cell, RowEnd, this) == 0; }
  // Inside a quoted cell, where a line end belongs to the cell.
  bool InQuotes() const { return parser_.pstate == 2 && parser_.quoted; }
  bool AtRowStart() const { return parser_.pstate == 0; }
  std::size_t RowLine() const { return row_.line; }
  bool Stopped() const { return stopped_; }

 private:
  static void Cell(void* data, std::size_t length, void* self) {
    static_cast<Parser*>(self)->row_.cells.emplace_back(static_cast<const char*>(data), length);
  }
  static void RowEnd(int, void* self) {
    Parser& parser = *static_cast<Parser*>(self);
    if (!parser.stopped_ && !parser.each_(parser.row_)) parser.stopped_ = true;
    parser.row_.cells.clear();
  }

  csv_parser parser_;
  const std::function<bool(const CsvRow&)>& each_;
  CsvRow row_;
  bool stopped_ = false;
};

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

void ReadCsvRows(std::string_view text, const std::function<bool(const CsvRow&)>& each,
                 std::vector<std::size_t>& unclosed) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // The text is fed a line at a time, so that the line and place where each row starts are
  // known; a row that breaks the rules is read again alone, leniently.
  // Lines end with LF, CR LF or a lone CR (old Macintosh files), as rows do; so a row can
  // only end where a line does.
  struct Line {
    std::size_t start, end, number;  // end: past the line's end
  };
  auto lineAt = [&](std::size_t start, std::size_t number) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) return Line{start, text.size(), number};
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    return Line{start, end + 1, number};
  };
  // Reads one line alone, its quotes taken as they come; says whether a quote was left open
  // and whether each asked to stop.
  auto readAlone = [&](const Line& line, bool& quoteOpen) {
    Parser lenient(false, each);
    lenient.Feed(text.substr(line.start, line.end - line.start), line.number);
    quoteOpen = lenient.InQuotes();
    lenient.Finish();
    return !lenient.Stopped();
  };
  Line next = lineAt(0, 1);
  while (next.start < text.size()) {
    Parser strict(true, each);
    Line rowStart = next;
    bool broken = false;  // a quote out of place before the end of the text
    while (next.start < text.size()) {
      if (strict.AtRowStart()) rowStart = next;
      if (!strict.Feed(text.substr(next.start, next.end - next.start), next.number)) {
        broken = true;
        break;
      }
      if (strict.Stopped()) return;
      next = lineAt(next.end, next.number + 1);
    }
    if (!broken && (strict.Finish() || strict.Stopped())) return;
    // The row from rowStart on breaks the rules: a quote out of place on its own line is
    // taken as a character; one that runs on over line ends is a quote never closed.
    bool leftOpen = false;
    bool goOn = readAlone(rowStart, leftOpen);
    if (leftOpen || next.number != rowStart.number) unclosed.push_back(rowStart.number);
    if (!goOn) return;
    next = lineAt(rowStart.end, rowStart.number + 1);
  }
}

}  // namespace bluefern
