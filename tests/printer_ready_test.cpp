// PrinterReady over the statuses a printer can report, and the bytes it leaves in a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "reports/printer_output.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::PrinterAt;
using testing::ScratchDirectory;

TEST(PrinterReadyTest, ReadyOnlyForAReadyStatusOnPrinterOne) {
  struct Case {
    std::optional<int> status;  // nothing: the file's own status
    int printerNumber;
    int result;
  };
  const Case cases[] = {
      {std::nullopt, 1, -1}, {0x90, 1, -1}, {0x10, 1, -1},        {0xD0, 1, -1},
      {0x50, 1, -1},         {0xB0, 1, 0},  {0x98, 1, 0},         {0x91, 1, 0},
      {0x80, 1, 0},          {0x00, 1, 0},  {std::nullopt, 2, 0}, {0x90, 0, 0},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    LinePrinter printer(PrinterAt("out.txt", c.status));
    EXPECT_EQ(PrinterReady(printer, c.printerNumber), c.result)
        << (c.status ? *c.status : -1) << " on printer " << c.printerNumber;
    printer.Close();
    // A file gets neither the blank nor the backspace.
    EXPECT_TRUE(!std::filesystem::exists("out.txt") || std::filesystem::file_size("out.txt") == 0);
  }
}

TEST(PrinterReadyTest, ListEntryIsPrintedWholeOrNotAtAll) {
  ScratchDirectory dir;
  PhoneRecord entry = BlankRecord;
  AssignField(entry, 1, "Ada");
  LinePrinter off(PrinterAt("off.txt", 0x30));
  PrintListEntry(off, entry);  // skipped silently
  off.Close();
  EXPECT_FALSE(std::filesystem::exists("off.txt"));
  LinePrinter on(PrinterAt("on.txt"));
  PrintListEntry(on, entry);
  on.Close();
  std::vector<std::uint8_t> bytes = testing::ReadBytes("on.txt");
  std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
  EXPECT_NE(text.find("\r\nAda\r\n"), std::string::npos);
}

}  // namespace
}  // namespace bluefern
