/*
 * Compares a target with each file from lister_ in two ways: by resolved place, and by device and
 * inode. RefusePath uses both before a file is opened, RefuseOpened only the second, on a
 * descriptor. The first match throws through Refuse.
 */
#include "platform/files/own_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/failure.h"
#include "platform/files/files.h"

namespace bluefern {
namespace {

// An inode number is unique only within its device, so both must agree.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string OwnFiles::Place(const std::string& path) const {
  // Links are followed by name first, so that one leading to a file not made yet (a scratch
  // file between changes) still counts as leading there.
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::absolute(files_->Resolve(path), error);
  // Resolves the part of the path that exists and keeps the rest as text, so a missing file has a
  // place too.
  std::filesystem::path place = std::filesystem::weakly_canonical(resolved, error);
  if (error) place = resolved.lexically_normal();
  return place.string();
}

void OwnFiles::Refuse(const OwnFile& own, const std::string& what, const std::string& advice) {
  throw PlatformFailure(what + " is " + own.role + " " + own.path + "; " + advice);
}

void OwnFiles::RefusePath(const std::string& path, const std::string& what,
                          const std::string& advice) const {
  // Without a lister files_ is null as well, and Place would dereference it.
  if (!lister_) return;
  const std::string place = Place(path);
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  for (const OwnFile& own : lister_()) {
    struct stat mine {};
    if (Place(own.path) == place) Refuse(own, what, advice);
    // Catches a hard link, whose place differs although the file is the same.
    if (exists && ::stat(own.path.c_str(), &mine) == 0 && SameFile(mine, target)) {
      Refuse(own, what, advice);
    }
  }
}

void OwnFiles::RefuseOpened(int fd, const std::string& what, const std::string& advice) const {
  if (!lister_) return;
  struct stat target {};
  if (::fstat(fd, &target) != 0) return;
  for (const OwnFile& own : lister_()) {
    struct stat mine {};
    if (::stat(own.path.c_str(), &mine) == 0 && SameFile(mine, target)) Refuse(own, what, advice);
  }
}

void OwnFiles::RefuseStandardOutput(const std::string& advice) const {
  RefuseOpened(STDOUT_FILENO, "standard output", advice);
}

}  // namespace bluefern
