#include "platform/files/file_view.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/failure.h"
#include "platform/files/files.h"

namespace bluefern {
namespace {

// What the SIGBUS handler knows: a signal handler can reach only static storage, so this
// table is the one piece of state outside the objects that own it. One thread runs the
// program; a slot is written only while the handler cannot run for it (before its range is
// mapped, after it is unmapped).
struct GuardedRange {
  std::uintptr_t start = 0;  // 0: a free slot
  std::size_t bytes = 0;
  volatile sig_atomic_t lost = 0;
};
constexpr int kGuardSlots = 4;
GuardedRange guarded[kGuardSlots];
int guardsInUse = 0;
std::size_t pageBytes = 0;
struct sigaction previousAction {};

void OnBusError(int signal, siginfo_t* info, void* context) {
  // Only a fault has an address (si_code > 0); a SIGBUS sent by kill or raise has none.
  const bool fault = info->si_code > 0;
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (GuardedRange& range : guarded) {
    if (!fault || range.start == 0 || at < range.start || at >= range.start + range.bytes) {
      continue;
    }
    // A page of NULs in place of the one that cannot be read; the load then runs again.
    void* page = reinterpret_cast<void*>(at / pageBytes * pageBytes);
    if (::mmap(page, pageBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      range.lost = 1;
      return;
    }
  }
  // Not a view's page: handled as it would have been without the views.
  if (!(previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_handler == SIG_IGN && !fault) {
    return;
  }
  if (previousAction.sa_flags & SA_SIGINFO) {
    if (previousAction.sa_sigaction != nullptr)
      return previousAction.sa_sigaction(signal, info, context);
  } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
    return previousAction.sa_handler(signal);
  }
  // A fault recurs when the handler returns and takes its default course; a sent signal is
  // sent again.
  ::sigaction(SIGBUS, &previousAction, nullptr);
  if (!fault) ::raise(signal);
}

int TakeGuardSlot(const std::string& path) {
  for (int i = 0; i < kGuardSlots; ++i) {
    if (guarded[i].start != 0) continue;
    if (guardsInUse++ == 0) {
      pageBytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
      struct sigaction action {};
      action.sa_sigaction = OnBusError;
      action.sa_flags = SA_SIGINFO;
      sigemptyset(&action.sa_mask);
      if (::sigaction(SIGBUS, &action, &previousAction) != 0) {
        --guardsInUse;
        ThrowSystemFailure("cannot watch the reading of", path);
      }
    }
    guarded[i].lost = 0;
    return i;
  }
  ProgrammingError("more than " + std::to_string(kGuardSlots) + " file views at once: " + path);
}

void ReleaseGuardSlot(int slot) {
  guarded[slot] = {};
  if (--guardsInUse == 0) ::sigaction(SIGBUS, &previousAction, nullptr);
}

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

}  // namespace

FileView::FileView(Files& owner, std::string path, int fd, std::int64_t fileBytes,
                   std::size_t bytes)
    : owner_(owner), path_(std::move(path)), size_(bytes) {
  if (bytes == 0) return;
  guard_ = TakeGuardSlot(path_);
  mapped_ = RoundUp(bytes, pageBytes);
  // NULs throughout first, then as much of the file as there is over them: the bytes of its
  // last page past its end read as NULs too.
  void* area = ::mmap(nullptr, mapped_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const std::size_t fromFile =
      std::min(bytes, static_cast<std::size_t>(std::max<std::int64_t>(fileBytes, 0)));
  if (area != MAP_FAILED && fromFile > 0 &&
      ::mmap(area, RoundUp(fromFile, pageBytes), PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE,
             fd, 0) == MAP_FAILED) {
    const int error = errno;
    ::munmap(area, mapped_);
    errno = error;
    area = MAP_FAILED;
  }
  if (area == MAP_FAILED) {
    ReleaseGuardSlot(guard_);
    ThrowSystemFailure("cannot read", path_);
  }
  start_ = static_cast<const std::uint8_t*>(area);
  guarded[guard_].bytes = mapped_;
  guarded[guard_].start = reinterpret_cast<std::uintptr_t>(start_);
  owner_.views_.insert(this);
}

FileView::~FileView() {
  if (start_ == nullptr) return;
  owner_.views_.erase(this);
  ::munmap(const_cast<std::uint8_t*>(start_), mapped_);
  ReleaseGuardSlot(guard_);
}

bool FileView::Intact() const { return guard_ < 0 || guarded[guard_].lost == 0; }

}  // namespace bluefern
