#include "platform/devices/command_descendants.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bluefern {
namespace {

// The parent of process pid, from /proc/PID/stat (its fourth field, after the name in
// parentheses, which may itself hold blanks and parentheses); -1 when it is gone.
pid_t ParentOf(const char* pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
  FILE* file = std::fopen(path, "re");
  if (file == nullptr) return -1;
  char text[512];
  std::size_t got = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[got] = '\0';
  const char* close = std::strrchr(text, ')');
  char state = 0;
  int parent = -1;
  if (close == nullptr || std::sscanf(close + 1, " %c %d", &state, &parent) != 2) return -1;
  return parent;
}

// Guards against a command that forks faster than it can be ended: each round kills every
// process seen, and a killed process starts nothing, so few rounds are ever needed.
constexpr int kMostRounds = 1000;

}  // namespace

void CommandDescendants::Begin() {
  Finish();
  ::prctl(PR_GET_CHILD_SUBREAPER, &wasSubreaper_);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  active_ = true;
  before_.clear();
  before_ = Children(-1);
}

std::set<pid_t> CommandDescendants::Children(pid_t shell) const {
  std::set<pid_t> children;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return children;
  const pid_t me = ::getpid();
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    if (ParentOf(entry->d_name) != me) continue;
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid != shell && before_.count(pid) == 0) children.insert(pid);
  }
  ::closedir(proc);
  return children;
}

bool CommandDescendants::AllEnded(pid_t shell) {
  if (!active_) return true;
  // What an ended process had started has come to the program before that process could be
  // reaped: a look after reaping finds it, and only a look that finds nothing is the end.
  for (int round = 0; round < kMostRounds; ++round) {
    const std::set<pid_t> left = Children(shell);
    if (left.empty()) return true;
    for (pid_t child : left) {
      if (::waitpid(child, nullptr, WNOHANG) == 0) return false;
    }
  }
  return false;
}

void CommandDescendants::EndAll(pid_t shell) noexcept {
  if (!active_) return;
  for (int round = 0; round < kMostRounds; ++round) {
    const std::set<pid_t> left = Children(shell);
    if (left.empty()) return;
    for (pid_t child : left) {
      // What it started in a group or session of its own goes with it.
      ::kill(-child, SIGKILL);
      ::kill(child, SIGKILL);
    }
    for (pid_t child : left) {
      while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

void CommandDescendants::Finish() noexcept {
  if (!active_) return;
  ::prctl(PR_SET_CHILD_SUBREAPER, wasSubreaper_);
  active_ = false;
}

}  // namespace bluefern
