// Where the program keeps its files: the working directory it is told to use (--dir), or the
// user's data directory for bluefern that a desktop menu starts it in (--data-dir).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>

namespace bluefern {

// Creates dir (and its missing parents) when it is not there and makes it the working
// directory. Throws PlatformFailure naming the directory when it cannot.
void EnterDirectory(const std::string& dir);

// path as seen from the current directory, made absolute so that it still names the same
// file after EnterDirectory.
std::string AbsolutePath(const std::string& path);

// $XDG_DATA_HOME/bluefern, or ~/.local/share/bluefern when XDG_DATA_HOME is unset, empty or
// not an absolute path. Throws PlatformFailure when neither it nor HOME gives a place.
std::string UserDataDirectory();

}  // namespace bluefern
