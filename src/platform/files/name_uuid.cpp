/*
 * Converts between libuuid's uuid_t, the 16-byte UuidBytes and text. Only ParseUuid reports bad
 * input to its caller; NameBasedUuid treats a bad namespace as a mistake in the program.
 */
#include "platform/files/name_uuid.h"

#include <uuid/uuid.h>

#include <cctype>
#include <cstring>

#include "platform/files/files.h"

namespace bluefern {

std::string NameBasedUuid(const std::string& namespaceUuid, std::string_view name) {
  uuid_t space, out;
  if (uuid_parse(namespaceUuid.c_str(), space) != 0) {
    ProgrammingError("not a UUID: " + namespaceUuid);
  }
  uuid_generate_sha1(out, space, name.data(), name.size());
  // 36 characters and the terminating zero.
  char text[37];
  uuid_unparse_lower(out, text);
  return text;
}

UuidBytes RandomUuid() {
  uuid_t out;
  uuid_generate_random(out);
  UuidBytes bytes;
  std::memcpy(bytes.data(), out, bytes.size());
  return bytes;
}

std::string UuidText(const UuidBytes& uuid) {
  uuid_t in;
  std::memcpy(in, uuid.data(), uuid.size());
  char text[37];
  uuid_unparse_lower(in, text);
  return text;
}

std::optional<UuidBytes> ParseUuid(std::string_view text) {
  constexpr std::string_view kUrn = "urn:uuid:";
  // A bare "urn:uuid:" keeps its prefix and fails the length check below.
  if (text.size() > kUrn.size()) {
    bool urn = true;
    for (std::size_t i = 0; i < kUrn.size(); ++i) {
      urn = urn && std::tolower(static_cast<unsigned char>(text[i])) == kUrn[i];
    }
    if (urn) text.remove_prefix(kUrn.size());
  }
  if (text.size() != 36) return std::nullopt;
  // uuid_parse needs a terminated string, which a string_view does not promise.
  std::string copy(text);
  uuid_t out;
  if (uuid_parse(copy.c_str(), out) != 0) return std::nullopt;
  UuidBytes bytes;
  std::memcpy(bytes.data(), out, bytes.size());
  return bytes;
}

}  // namespace bluefern
