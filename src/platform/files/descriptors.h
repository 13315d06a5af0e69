#pragma once
// A descriptor closed on a path that has already failed: close's own error would hide the
// one being reported, so errno is kept.

#include <unistd.h>

#include <cerrno>

namespace bluefern {

inline void CloseQuietly(int fd) {
  int saved = errno;
  ::close(fd);
  errno = saved;
}

}  // namespace bluefern
