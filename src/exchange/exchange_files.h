// The files that import reads and a vdir export keeps in step: the text of a file, and the
// card files of a vdir (a folder of vCard files, one contact each, as vdirsyncer keeps a
// CardDAV address book and khard reads it), decided here once for both.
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

// The card files of a vdir in name order: regular files named *.vcf that are not hidden (a
// scratch file, this program's or a sync tool's, starts with ".").
std::vector<std::string> CardFileNames(Files& files, const std::string& folder);

}  // namespace bluefern
