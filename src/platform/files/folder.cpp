/*
 * Works on one folder through fd_, the descriptor the constructor opens once. Reading, writing,
 * deleting and renaming take names relative to that descriptor, while path_ goes only into
 * messages and gate calls. Each operation first announces its step to files_, then makes the
 * system call and turns an unexpected errno into an exception. WriteFiles is the one operation of
 * several stages, and it ends with Sync.
 */
#include "platform/files/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/failure.h"
#include "platform/files/descriptors.h"
#include "platform/files/directory_names.h"
#include "platform/files/link_trust.h"

namespace bluefern {
namespace {

// The size test keeps "/" whole: "/a//" becomes "/a", but "/" stays "/".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace

Folder::Folder(Files& files, const std::string& path, bool create) : files_(files), path_(path) {
  // With a slash at the end, lstat would look through a link to the folder behind it, and
  // RefuseForeignLinks would not see the link itself.
  const std::string bare = WithoutTrailingSlashes(path);
  RefuseForeignLinks(bare);
  files_.Pass(Files::Step::kOpen, path_);
  fd_ = ::open(bare.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0 && errno == ENOENT && create) {
    files_.Pass(Files::Step::kMakeDirectory, path_);
    // EEXIST is accepted because another process may have made the folder since the failed open.
    // What stands there now may also be a link, so the links are checked again before the second
    // open.
    if (::mkdir(bare.c_str(), 0700) != 0 && errno != EEXIST) {
      ThrowSystemFailure("cannot make the folder", path_);
    }
    RefuseForeignLinks(bare);
    fd_ = ::open(bare.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd_ < 0) {
    if (errno == ENOTDIR) throw PlatformFailure(path_ + " is not a folder");
    ThrowSystemFailure("cannot open the folder", path_);
  }
  char resolved[PATH_MAX];
  // The kernel's entry for the descriptor names the folder that was really opened, even if path
  // leads elsewhere by now. Without a readable /proc the name is resolved instead. readlink adds
  // no terminator, so length bounds the text.
  std::string self = "/proc/self/fd/" + std::to_string(fd_);
  ssize_t length = ::readlink(self.c_str(), resolved, sizeof resolved - 1);
  if (length > 0) {
    place_.assign(resolved, static_cast<std::size_t>(length));
  } else if (::realpath(bare.c_str(), resolved) != nullptr) {
    place_ = resolved;
  } else {
    place_ = bare;
  }
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

// The lock belongs to the open description behind fd_, so closing fd_ in the destructor releases
// it. A second Folder on the same place gets false, even within one process.
bool Folder::TryLock() {
  files_.Pass(Files::Step::kLock, path_);
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK) return false;
  ThrowSystemFailure("cannot lock the folder", path_);
}

std::vector<std::string> Folder::Names() {
  files_.Pass(Files::Step::kList, path_);
  // A fresh open of "." has a read position of its own. A dup of fd_ would share one, and a second
  // listing would then start where the first ended.
  int copy = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) ThrowSystemFailure("cannot list", path_);
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    CloseQuietly(copy);
    ThrowSystemFailure("cannot list", path_);
  }
  return SortedNames(dir, path_);
}

FolderFile Folder::Read(const std::string& name, std::size_t most) {
  const std::string where = Joined(path_, name);
  files_.Pass(Files::Step::kRead, where);
  FolderFile file;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type check on the
  // descriptor then turns it away. O_NOFOLLOW makes a link fail with ELOOP.
  int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // The kind is still kGone here, its default.
    if (errno == ENOENT) return file;
    if (errno == ELOOP) {
      file.kind = FolderFile::Kind::kLink;
      return file;
    }
    ThrowSystemFailure("cannot open", where);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    CloseQuietly(fd);
    ThrowSystemFailure("cannot measure", where);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    file.kind = FolderFile::Kind::kNotRegular;
    return file;
  }
  // A file of exactly most bytes is still read. The size is only that of this moment, so
  // ReadToEndAndClose is given the limit too.
  if (static_cast<std::uint64_t>(info.st_size) > most) {
    ::close(fd);
    file.kind = FolderFile::Kind::kTooLarge;
    file.size = info.st_size;
    return file;
  }
  file.bytes.reserve(static_cast<std::size_t>(info.st_size));
  if (!ReadToEndAndClose(fd, file.bytes, most, where)) {
    // It grew while it was read.
    file.kind = FolderFile::Kind::kTooLarge;
    file.size = static_cast<std::int64_t>(file.bytes.size());
    file.bytes.clear();
    return file;
  }
  file.kind = FolderFile::Kind::kRead;
  return file;
}

// The names must differ from one another: a repeated name would replace its own scratch file, and
// its second rename would find nothing to move. An empty list touches nothing and flushes nothing.
void Folder::WriteFiles(const std::vector<std::pair<std::string, std::string>>& namesAndBytes) {
  auto scratchOf = [](const std::string& name) {
    return std::string(kScratchPrefix) + name + kScratchSuffix;
  };
  // Scratch files from index renamed up to, but not including, written still exist, and the catch
  // block removes just those. If the second of three renames fails, renamed is 1 and written is 3,
  // so indices 1 and 2 are deleted.
  std::size_t written = 0, renamed = 0;
  try {
    for (const auto& [name, bytes] : namesAndBytes) {
      if (name.find('/') != std::string::npos) ProgrammingError("a name with a /: " + name);
      const std::string scratch = scratchOf(name);
      const std::string where = Joined(path_, scratch);
      files_.Pass(Files::Step::kCreate, where);
      // A scratch file left by an interrupted run would make the O_EXCL open below fail.
      if (::unlinkat(fd_, scratch.c_str(), 0) != 0 && errno != ENOENT) {
        ThrowSystemFailure("cannot delete", where);
      }
      int fd = ::openat(fd_, scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
      if (fd < 0) ThrowSystemFailure("cannot create", where);
      // Counted before any byte is written, so that a failed write has its partial file removed
      // too.
      ++written;
      std::size_t done = 0;
      int error = 0;
      const std::size_t now = files_.GateWrite(where, bytes.size(), error);
      // Only the now bytes that GateWrite allows are written, and an error it set is thrown after
      // them. A short write continues from done.
      while (done < now) {
        ssize_t put = ::write(fd, bytes.data() + done, now - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
          error = errno;
          break;
        }
        done += static_cast<std::size_t>(put);
      }
      if (error == 0) error = files_.Gate(Files::Step::kClose, where);
      // The file is closed after a failed write as well, and the first error is the one kept. On
      // Linux the descriptor is gone even after EINTR, so close is not repeated.
      if (::close(fd) != 0 && errno != EINTR && error == 0) error = errno;
      if (error != 0) {
        errno = error;
        ThrowSystemFailure("cannot write", where);
      }
    }
    if (!namesAndBytes.empty()) {
      // One flush of the whole file system costs far less than one for each of thousands of
      // small files, and puts every new file's bytes on the disk before a name points at them.
      files_.Pass(Files::Step::kFlushFileSystem, path_);
      if (::syncfs(fd_) != 0) ThrowSystemFailure("cannot flush", path_);
    }
    for (; renamed < namesAndBytes.size(); ++renamed) {
      const std::string& name = namesAndBytes[renamed].first;
      const std::string scratch = scratchOf(name);
      files_.Pass(Files::Step::kRename, Joined(path_, scratch), Joined(path_, name));
      if (::renameat(fd_, scratch.c_str(), fd_, name.c_str()) != 0) {
        ThrowSystemFailure("cannot rename", Joined(path_, scratch));
      }
    }
  } catch (...) {
    for (std::size_t i = renamed; i < written; ++i) {
      ::unlinkat(fd_, scratchOf(namesAndBytes[i].first).c_str(), 0);
    }
    throw;
  }
  if (!namesAndBytes.empty()) Sync();
}

bool Folder::Remove(const std::string& name) {
  const std::string where = Joined(path_, name);
  files_.Pass(Files::Step::kDelete, where);
  if (::unlinkat(fd_, name.c_str(), 0) == 0) return true;
  if (errno == ENOENT) return false;
  ThrowSystemFailure("cannot remove", where);
}

// Flushes the folder's entries, not the contents of its files. Remove does not call it, so a
// caller that needs a removal to last calls it afterwards.
void Folder::Sync() {
  files_.Pass(Files::Step::kFlushDirectory, path_);
  if (::fsync(fd_) != 0) ThrowSystemFailure("cannot flush the folder", path_);
}

}  // namespace bluefern
