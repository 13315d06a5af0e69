/*
 * Collects a directory's names, closing the stream before it reports any error.
 */
#include "platform/files/directory_names.h"

#include <algorithm>
#include <cerrno>

#include "platform/failure.h"

namespace bluefern {

std::vector<std::string> SortedNames(DIR* dir, const std::string& path) {
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure; only an errno cleared before each call
  // tells them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
    errno = 0;
  }
  // Saved because closedir may change errno.
  int error = errno;
  ::closedir(dir);
  if (error != 0) {
    errno = error;
    ThrowSystemFailure("cannot list", path);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace bluefern
