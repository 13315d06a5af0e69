// The other names of a file: hard links made to it. A file that is replaced as a whole (a
// new file renamed over the name, as every change of the phone book is made so that a crash
// leaves the old one or the new one) takes only that name along: every other name still
// leads to the old file.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>
#include <vector>

namespace bluefern {

struct OtherNames {
  int count = 0;                        // names of the file besides path
  std::vector<std::string> inItsFolder;  // those in path's folder, as paths beside it
};

// The file's other names, as far as its folder shows them; none when it cannot be seen.
// Touches nothing.
OtherNames OtherNamesOf(const std::string& path);

}  // namespace bluefern
