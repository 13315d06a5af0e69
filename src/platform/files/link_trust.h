// Which symbolic links the program follows to its own files: only those that belong to the
// user running it or to root. Anyone else who may write to the folder could have put one
// there to make the program cut, replace or delete the file it leads to (with root's rights,
// when root works in another user's folder). A stricter form of the kernel's
// protected_symlinks rule, which holds only in sticky folders and spares root.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <sys/types.h>

#include <string>

namespace bluefern {

// As the kernel does, a chain of links that long is taken to loop.
inline constexpr int kMostLinks = 40;

// Throws PlatformFailure naming the first link on the way from path to the file it finally
// names (every link of the chain, not the folders above them) that belongs to another user,
// and that user. Touches nothing.
void RefuseForeignLinks(const std::string& path);

// Root and the user running the program: the owners whose links, files and code are trusted.
bool TrustedOwner(uid_t owner);
// The owner as messages name it: "bob (uid 1001)", or "uid 1001" when no user has the number.
std::string OwnerName(uid_t owner);

}  // namespace bluefern
