#pragma once
// The names a directory stream holds, "." and ".." left out, sorted so that every listing
// comes in the same order whatever the file system gives.

#include <dirent.h>

#include <string>
#include <vector>

namespace bluefern {

// Reads dir to its end and closes it; throws naming path when the reading fails.
std::vector<std::string> SortedNames(DIR* dir, const std::string& path);

}  // namespace bluefern
