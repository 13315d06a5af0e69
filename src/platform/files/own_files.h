// The files the program keeps for itself: the phone book, its scratch file and its lock, the
// modem settings. Output that the user sends somewhere (a print target, an export file,
// standard output) must never land on one of them: printed lines appended to the phone book
// would read as entries, an export written over it would replace it. Where the files are can
// change while the program runs (a symbolic link put in place), so the list is asked for
// afresh at every check, and a target is checked both by the path it resolves to (which
// also covers a file not made yet) and, once open, by its device and inode (which covers
// hard links and every other second name).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <functional>
#include <string>
#include <vector>

namespace bluefern {

class Files;

struct OwnFile {
  std::string path;  // as the program opens it, from the working directory
  std::string role;  // what it is, for messages: "the phone book"
};

class OwnFiles {
 public:
  using Lister = std::function<std::vector<OwnFile>()>;

  // No files of its own: every check passes.
  OwnFiles() = default;
  // files resolves symbolic links as the program's own file operations do.
  OwnFiles(Files& files, Lister lister) : files_(&files), lister_(std::move(lister)) {}

  // Throws PlatformFailure "WHAT is ROLE PATH; ADVICE" when path, followed through its
  // links, names one of the files (made already or not), or is the same file as one.
  void RefusePath(const std::string& path, const std::string& what,
                  const std::string& advice) const;
  // The same for a file already open as fd.
  void RefuseOpened(int fd, const std::string& what, const std::string& advice) const;
  // The same for the program's standard output (a shell's ">> VEDIROZ.DAT").
  void RefuseStandardOutput(const std::string& advice) const;

 private:
  // Where path finally leads, absolute and without "." and "..", made or not.
  std::string Place(const std::string& path) const;
  [[noreturn]] static void Refuse(const OwnFile& own, const std::string& what,
                                  const std::string& advice);

  Files* files_ = nullptr;
  Lister lister_;
};

}  // namespace bluefern
