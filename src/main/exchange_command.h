// The command-line import and export: run without any window, under the phone book's lock,
// and tell the outcome in words on standard error, so that standard output carries only
// the CSV of "--export -".
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "exchange/vcard_format.h"
#include "numbers/region.h"

namespace bluefern {

struct ExchangeRequest {
  // "-": CSV on standard output; a folder (an existing one, or a name ending in "/"): a vdir.
  std::optional<std::string> exportPath;
  VCardVersion version = VCardVersion::k4;
  std::vector<std::string> importPaths;
  // A vdir to bring into step with the phone book, both ways.
  std::optional<std::string> syncPath;
  // A sync (or a vdir export) may erase most of the phone book or empty the folder.
  bool forceDelete = false;
  std::optional<Region> region;  // where the user dials from, for the numbers imported
};

// Exit status: 0 done (also when a stop signal ended an export to standard output that was
// waiting for its reader); 1 the phone book is locked or reached through another user's
// link, a folder is being synced by another program, a sync would erase most of the phone
// book or empty the folder, or a file or standard output cannot be read or written; 2 a file to
// import is neither vCard nor CSV, or the export name has no known extension or names one of the
// program's own files.
// The CSV of "--export -" goes to the standard output itself (platform/standard_output.h),
// every write checked; err takes the notes and the summary.
int RunExchange(const ExchangeRequest& request, std::ostream& err);

}  // namespace bluefern
