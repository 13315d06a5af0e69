#pragma once
// A descriptor closed on a path that has already failed: close's own error would hide the
// one being reported, so errno is kept.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace bluefern {

inline void CloseQuietly(int fd) {
  int saved = errno;
  ::close(fd);
  errno = saved;
}

// Appends what fd holds from its offset to its end, then closes it. False when that passes
// most bytes (a file that grew while it was read), with the reading stopped there. Throws
// naming path when a read fails.
bool ReadToEndAndClose(int fd, std::string& text, std::size_t most, const std::string& path);

}  // namespace bluefern
