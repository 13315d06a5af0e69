/*
 * Reads a file whole and gives its bytes unchanged unless Utf8FromUtf16 converts them; joins paths
 * with a "/" only where one is lacking.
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

}  // namespace bluefern
