/*
 * Follows a chain of symbolic links by hand, one lstat and readlink at a time, and checks each
 * link's owner before taking the next step. A path that is missing or no link ends the walk
 * quietly, as does a chain of kMostLinks links.
 */
#include "platform/files/link_trust.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/failure.h"

namespace bluefern {
namespace {

// A relative target counts from the link's own folder: "/a/link" leading to "b" gives "/a/b",
// while a link without a slash gives just "b".
std::string Beside(const std::string& link, const std::string& target) {
  if (target.starts_with('/')) return target;
  std::size_t slash = link.rfind('/');
  return slash == std::string::npos ? target : link.substr(0, slash + 1) + target;
}

}  // namespace

bool TrustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

std::string OwnerName(uid_t owner) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    return std::string(found->pw_name) + " (uid " + std::to_string(owner) + ")";
  }
  return "uid " + std::to_string(owner);
}

void RefuseForeignLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < kMostLinks; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return;
    if (!TrustedOwner(info.st_uid)) {
      throw PlatformFailure(current + " is a symbolic link that belongs to " +
                            OwnerName(info.st_uid) +
                            ", not to you or root, so it is not followed: remove it, or "
                            "make the link yourself if its target is meant");
    }
    // Some links, such as those in /proc, report size 0, hence the 4096. readlink writes no
    // terminator, so the string is cut to length afterwards.
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return;
    target.resize(static_cast<std::size_t>(length));
    current = Beside(current, target);
  }
}

}  // namespace bluefern
