// Name-based UUIDs (RFC 4122 version 5, SHA-1), made by libuuid. They are pure arithmetic;
// they live here because libuuid's header brings the clock's declarations with it.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>
#include <string_view>

namespace bluefern {

// The UUID of name within the namespace (a UUID in its text form, e.g.
// "6ba7b811-9dad-11d1-80b4-00c04fd430c8"), in lower-case text form. The same name always
// gives the same UUID. An unreadable namespace is a programming error.
std::string NameBasedUuid(const std::string& namespaceUuid, std::string_view name);

}  // namespace bluefern
