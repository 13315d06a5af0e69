// A folder of small files that the program reads and rewrites by name, such as a vdir of card
// files: opened once and then worked on through its descriptor (openat, renameat, unlinkat),
// so that a link or rename put in place of the folder while the program works cannot send
// a write or a removal anywhere else. The folder itself may be a symbolic link only when it
// belongs to the user or root (platform/files/link_trust.h); a file inside it is never read
// through a link, is opened without blocking and checked by its descriptor (a FIFO or a
// device is not read), and is not read when it is larger than the caller allows. Every
// operation passes through the gate of the Files it was opened with.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/files.h"

namespace bluefern {

struct FolderFile {
  enum class Kind {
    kRead,        // bytes holds the file
    kLink,        // a symbolic link: not followed
    kNotRegular,  // a FIFO, a device, a folder, a socket
    kTooLarge,    // larger than allowed
    kGone         // removed since the folder was listed
  };
  Kind kind = Kind::kGone;
  std::string bytes;
  std::int64_t size = 0;  // for kTooLarge
};

class Folder {
 public:
  // Opens the folder at path, making it when missing and create is set (its parent must
  // exist). Throws PlatformFailure when path is another user's link (naming the owner), is no
  // folder, or cannot be opened.
  Folder(Files& files, const std::string& path, bool create);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // As given, for messages.
  const std::string& Path() const { return path_; }
  // Where the folder is, absolute and with every link resolved: the same folder, whatever
  // name it was reached by.
  const std::string& Place() const { return place_; }

  // Takes the lock that keeps a second program (a second bluefern) from working on the folder
  // at the same time, held until the Folder is destroyed. False when another process holds it.
  bool TryLock();

  // The names in the folder, without "." and "..", in byte order.
  std::vector<std::string> Names();
  // The file name, when it is a regular file of at most most bytes.
  FolderFile Read(const std::string& name, std::size_t most);
  // Writes each file whole: under a scratch name (kScratchPrefix, the name, kScratchSuffix),
  // then all flushed to the disk at once, renamed over their names and the folder flushed; so
  // each file is its old self or all new. A failure removes the scratch files still there and
  // throws; files already renamed stay new. Names hold no "/".
  void WriteFiles(const std::vector<std::pair<std::string, std::string>>& namesAndBytes);
  static constexpr const char* kScratchPrefix = ".";
  static constexpr const char* kScratchSuffix = ".bluefern-tmp";
  // Removes the file name; false when it was gone already.
  bool Remove(const std::string& name);
  // Forces the folder's entries (names made, removed, renamed) to the disk.
  void Sync();

 private:
  Files& files_;
  std::string path_;
  std::string place_;
  int fd_ = -1;
};

}  // namespace bluefern
