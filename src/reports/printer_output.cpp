#include "reports/printer_output.h"

#include "platform/files/files.h"
#include "reports/printed_forms.h"

namespace bluefern {
namespace {

constexpr char kBlank = ' ';
constexpr char kBackspace = 8;

}  // namespace

int PrinterReady(LinePrinter& printer, int printerNumber) {
  if (printerNumber != kFirstPrinter) return 0;
  // A failed blank ends the test at once, and the backspace is not sent.
  if (!ReadyStatus(printer.SendCharacter(kBlank))) return 0;
  if (!ReadyStatus(printer.SendCharacter(kBackspace))) return 0;
  return -1;
}

void PrintLines(LinePrinter& printer, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // Checked line by line, so the lines before an overlong one have already been sent.
    if (line.size() > kLongestPrintedLine) ProgrammingError("printed line over 79 characters");
    printer.WriteLine(line);
  }
}

void PrintListEntry(LinePrinter& printer, const PhoneRecord& entry) {
  if (PrinterReady(printer, kFirstPrinter) == -1) PrintLines(printer, ListEntryLines(entry));
}

}  // namespace bluefern
