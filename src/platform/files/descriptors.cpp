/*
 * Drains a descriptor into a string piece by piece, with a limit on the total size.
 */
#include "platform/files/descriptors.h"

#include "platform/failure.h"

namespace bluefern {

bool ReadToEndAndClose(int fd, std::string& text, std::size_t most, const std::string& path) {
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      CloseQuietly(fd);
      ThrowSystemFailure("cannot read", path);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // Checked after appending, so text can pass most by up to one buffer; what text held
    // beforehand counts too.
    if (text.size() > most) {
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

}  // namespace bluefern
