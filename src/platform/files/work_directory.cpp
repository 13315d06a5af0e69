/*
 * Chooses, creates and enters the directory that relative file names count from. UserDataDirectory
 * only builds a path and creates nothing; EnterDirectory does that and changes the working
 * directory for the whole process.
 */
#include "platform/files/work_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/failure.h"

namespace bluefern {

void EnterDirectory(const std::string& dir) {
  if (dir.empty()) throw PlatformFailure("no directory given");
  std::error_code error;
  // A directory that already exists is not an error here.
  std::filesystem::create_directories(dir, error);
  if (error) throw PlatformFailure("cannot create " + dir + ": " + error.message());
  if (::chdir(dir.c_str()) != 0) ThrowSystemFailure("cannot enter", dir);
}

std::string AbsolutePath(const std::string& path) {
  // An empty path stays empty instead of turning into the current directory. From "/home/u", "a/b"
  // becomes "/home/u/a/b".
  if (path.empty() || path[0] == '/') return path;
  return (std::filesystem::current_path() / path).string();
}

std::string UserDataDirectory() {
  // Relative values are to be ignored, so that the place does not depend on where we start.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/bluefern";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/')
    throw PlatformFailure("neither XDG_DATA_HOME nor HOME names a directory for the phone book");
  return std::string(home) + "/.local/share/bluefern";
}

}  // namespace bluefern
