// Output to line printer 1 as the query prints: the ready test, whole printed forms line by
// line, and the list entry that is printed only when the printer is ready.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kReports);

#include <string>
#include <vector>

#include "platform/devices/line_printer.h"
#include "store/phone_record.h"

namespace bluefern {

// The printer number of line printer 1, the only printer there is.
inline constexpr int kFirstPrinter = 1;

// Sends a blank and then a backspace (which takes the blank back on a printer that honours
// it) to printer printerNumber, testing the status after each with ReadyStatus. Returns -1
// when both were ready, 0 otherwise (also for a printer number other than 1, which this
// machine has not). Each character is tried once.
int PrinterReady(LinePrinter& printer, int printerNumber);

// Each line followed by CR LF. Throws PlatformFailure when the printer fails.
void PrintLines(LinePrinter& printer, const std::vector<std::string>& lines);

// The twelve-line list entry of entry, after its own ready test; nothing at all when the
// printer is not ready.
void PrintListEntry(LinePrinter& printer, const PhoneRecord& entry);

}  // namespace bluefern
