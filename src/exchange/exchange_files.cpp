/*
 * Gives import and vdir export one shared way to turn a file into text and to pick a folder's
 * cards, so both judge the same bytes and names.
 */
#include "exchange/exchange_files.h"

#include "exchange/charset.h"

namespace bluefern {

std::string ReadText(Files& files, const std::string& path) {
  std::string bytes = files.ReadWhole(path);
  if (std::optional<std::string> wide = Utf8FromUtf16(bytes)) return std::move(*wide);
  return bytes;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::vector<std::string> CardFileNames(Files& files, const std::string& folder) {
  std::vector<std::string> names;
  for (std::string& name : files.ListDirectory(folder)) {
    // The name tests come first, so only names that could be cards cost a file lookup.
    if (!name.starts_with('.') && name.ends_with(".vcf") && files.IsFile(InFolder(folder, name))) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace bluefern
