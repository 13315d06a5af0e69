#include "platform/files/link_trust.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/failure.h"

namespace bluefern {
namespace {

// As the kernel does, a chain of links that long is taken to loop.
constexpr int kMostLinks = 40;

std::string UserName(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    return std::string(found->pw_name) + " (uid " + std::to_string(uid) + ")";
  }
  return "uid " + std::to_string(uid);
}

std::string Beside(const std::string& link, const std::string& target) {
  if (target.starts_with('/')) return target;
  std::size_t slash = link.rfind('/');
  return slash == std::string::npos ? target : link.substr(0, slash + 1) + target;
}

}  // namespace

void RefuseForeignLinks(const std::string& path) {
  const uid_t me = ::geteuid();
  std::string current = path;
  for (int hops = 0; hops < kMostLinks; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return;
    if (info.st_uid != me && info.st_uid != 0) {
      throw PlatformFailure(current + " is a symbolic link that belongs to " +
                            UserName(info.st_uid) +
                            ", not to you or root, so it is not followed: remove it, or "
                            "make the link yourself if its target is meant");
    }
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return;
    target.resize(static_cast<std::size_t>(length));
    current = Beside(current, target);
  }
}

}  // namespace bluefern
