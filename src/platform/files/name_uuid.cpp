#include "platform/files/name_uuid.h"

#include <uuid/uuid.h>

#include "platform/files/files.h"

namespace bluefern {

std::string NameBasedUuid(const std::string& namespaceUuid, std::string_view name) {
  uuid_t space, out;
  if (uuid_parse(namespaceUuid.c_str(), space) != 0) {
    ProgrammingError("not a UUID: " + namespaceUuid);
  }
  uuid_generate_sha1(out, space, name.data(), name.size());
  char text[37];
  uuid_unparse_lower(out, text);
  return text;
}

}  // namespace bluefern
