// The lock files the serial programs of the system agree on (minicom, picocom, cu, ModemManager's
// helpers): /var/lock/LCK..<device>, holding the holder's process number as ten characters and a
// newline. A program that finds one held by a live process keeps off the device; one left by
// a process that is gone is removed. flock and TIOCEXCL (serial_port.cpp) keep a second copy
// of this program off a device; this file keeps the other programs off it too.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <memory>
#include <string>

namespace bluefern {

inline constexpr const char* kUucpLockDirectory = "/var/lock";

// The lock file's name for a device path (its links resolved by the caller): the path under
// /dev with each further '/' as '_': "/dev/ttyUSB0" gives "LCK..ttyUSB0", "/dev/pts/5"
// "LCK..pts_5".
std::string UucpLockName(const std::string& device);

class UucpLock {
 public:
  // Takes the lock of device (its links followed) in directory. Nothing, and no failure,
  // where the directory is missing or may not be written (a system without the lock folder,
  // a user outside its group): the device's own locks still hold. Throws PlatformFailure
  // naming the device, the holder (its process number and program) and the lock file when a
  // live process holds it.
  static std::unique_ptr<UucpLock> Take(const std::string& device,
                                        const std::string& directory = kUucpLockDirectory);
  ~UucpLock();
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;

  const std::string& Path() const { return path_; }

 private:
  explicit UucpLock(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace bluefern
