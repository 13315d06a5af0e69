// UUIDs made by libuuid: name-based ones (RFC 4122 version 5, SHA-1), pure arithmetic, and
// random ones (version 4) from the system's random source. They live here because libuuid's
// header brings the clock's declarations with it.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bluefern {

using UuidBytes = std::array<std::uint8_t, 16>;

// The UUID of name within the namespace (a UUID in its text form, e.g.
// "6ba7b811-9dad-11d1-80b4-00c04fd430c8"), in lower-case text form. The same name always
// gives the same UUID. An unreadable namespace is a programming error.
std::string NameBasedUuid(const std::string& namespaceUuid, std::string_view name);

// A new random UUID, never one made before.
UuidBytes RandomUuid();
// The lower-case text form, "6ba7b811-9dad-11d1-80b4-00c04fd430c8".
std::string UuidText(const UuidBytes& uuid);
// The UUID a text holds, alone or after "urn:uuid:" (any case); nullopt for any other text.
std::optional<UuidBytes> ParseUuid(std::string_view text);

}  // namespace bluefern
