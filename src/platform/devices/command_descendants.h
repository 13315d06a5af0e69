// Every process a print command started, wherever it went. The command runs in a process
// group of its own, which the program ends it by; but a command that calls setsid (or forks
// a daemon) leaves that group, and would be left running. So while a command runs, the
// program is a child subreaper (PR_SET_CHILD_SUBREAPER): a descendant whose parent ends
// becomes the program's child instead of init's, where it can be seen, waited for and ended.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <sys/types.h>

#include <set>

namespace bluefern {

class CommandDescendants {
 public:
  CommandDescendants() = default;
  ~CommandDescendants() { Finish(); }
  CommandDescendants(const CommandDescendants&) = delete;
  CommandDescendants& operator=(const CommandDescendants&) = delete;

  // Before the command starts: the program becomes a subreaper, and the children it has
  // already (none of the command's) are noted.
  void Begin();
  // True when none of the command's descendants that came to the program is left, the shell
  // (still the program's child) apart; reaps those that have ended.
  bool AllEnded(pid_t shell);
  // Kills every descendant that is left, and what each started, and reaps them.
  void EndAll(pid_t shell) noexcept;
  // After the run: the subreaper setting as it was.
  void Finish() noexcept;

 private:
  // The program's children now, less those it had before the command and the shell.
  std::set<pid_t> Children(pid_t shell) const;

  bool active_ = false;
  int wasSubreaper_ = 0;
  std::set<pid_t> before_;
};

}  // namespace bluefern
