/*
 * Filters text byte by byte through an unsigned cast, so bytes above 127 survive.
 */
#include "modem/modem_command.h"

namespace bluefern {

std::string Sendable(const std::string& text) {
  std::string sent;
  for (char c : text) {
    auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code != 127) sent += c;
  }
  return sent;
}

}  // namespace bluefern
