// The files that import reads: the text of a file, and a path within a folder.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <string>
#include <vector>

#include "platform/files/files.h"

namespace bluefern {

// The text of a file; one in UTF-16 with a byte-order mark is made UTF-8.
std::string ReadText(Files& files, const std::string& path);

// The path of name in folder, which may end in "/" or not.
std::string InFolder(const std::string& folder, const std::string& name);

}  // namespace bluefern
