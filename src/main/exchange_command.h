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

namespace bluefern {

struct ExchangeRequest {
  // "-": CSV on standard output; a folder (an existing one, or a name ending in "/"): a vdir.
  std::optional<std::string> exportPath;
  VCardVersion version = VCardVersion::k4;
  std::vector<std::string> importPaths;
};

// Exit status: 0 done; 1 the phone book is locked or a file cannot be read or written;
// 2 a file to import is neither vCard nor CSV, or the export name has no known extension.
int RunExchange(const ExchangeRequest& request, std::ostream& out, std::ostream& err);

}  // namespace bluefern
