#include "platform/files/other_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace bluefern {

OtherNames OtherNamesOf(const std::string& path) {
  OtherNames names;
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_nlink < 2) {
    return names;
  }
  names.count = static_cast<int>(file.st_nlink) - 1;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : folder;
  const std::string own = path.substr(slash == std::string::npos ? 0 : slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    // Each name is looked at, not only those whose d_ino matches: on some file systems
    // (overlayfs) the folder's inode numbers are not the files'.
    if (own == entry->d_name || (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)) {
      continue;
    }
    struct stat other {};
    const std::string name = prefix + entry->d_name;
    if (::lstat(name.c_str(), &other) == 0 && other.st_dev == file.st_dev &&
        other.st_ino == file.st_ino) {
      names.inItsFolder.push_back(name);
    }
  }
  ::closedir(dir);
  std::sort(names.inItsFolder.begin(), names.inItsFolder.end());
  return names;
}

}  // namespace bluefern
