/*
 * Runs a shell command in child processes and keeps each process id in running_ until the child
 * has been waited for. Start forks and returns at once, Reap polls without blocking and turns
 * failures into messages, and the destructor waits for those left.
 */
#include "platform/event_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/failure.h"

namespace bluefern {

EventCommand::~EventCommand() {
  for (pid_t pid : running_) ::waitpid(pid, nullptr, 0);
}

void EventCommand::Start(const EnvironmentVariables& variables) {
  // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> settings;
  for (const auto& [name, value] : variables) settings.push_back(name + "=" + value);
  std::vector<char*> environment;
  for (char** existing = environ; *existing != nullptr; ++existing) {
    std::string_view entry = *existing;
    bool replaced = false;
    for (const auto& [name, value] : variables) {
      // The "=" belongs to the comparison: a variable A replaces the entry A=1 but leaves AB=1
      // alone.
      if (entry.starts_with(name + "=")) replaced = true;
    }
    if (!replaced) environment.push_back(*existing);
  }
  // These pointers lead into the strings of settings, so settings must be complete by now and stay
  // unchanged until the fork.
  for (std::string& setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);
  const char* argv[] = {"/bin/sh", "-c", command_.c_str(), nullptr};

  pid_t pid = ::fork();
  if (pid < 0) ThrowSystemFailure("cannot start the command", command_);
  if (pid == 0) {
    // The program ignores SIGPIPE; the command gets the usual behaviour back.
    ::signal(SIGPIPE, SIG_DFL);
    int input = ::open("/dev/null", O_RDONLY);
    if (input >= 0) ::dup2(input, 0);
    ::execve("/bin/sh", const_cast<char* const*>(argv), environment.data());
    ::_exit(127);
  }
  running_.push_back(pid);
}

std::vector<std::string> EventCommand::Reap() {
  std::vector<std::string> problems;
  for (auto it = running_.begin(); it != running_.end();) {
    int status = 0;
    // With WNOHANG the result is 0 while the child still runs; its entry then stays for a later
    // call.
    if (::waitpid(*it, &status, WNOHANG) != *it) {
      ++it;
      continue;
    }
    // Status 127 is also what the child gives when execve itself fails.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      problems.push_back("the command '" + command_ + "' ended with status " +
                         std::to_string(WEXITSTATUS(status)));
    } else if (WIFSIGNALED(status)) {
      problems.push_back("the command '" + command_ + "' was ended by signal " +
                         std::to_string(WTERMSIG(status)));
    }
    // Once reaped, a process id may be given to another process, so it must leave the list.
    it = running_.erase(it);
  }
  return problems;
}

}  // namespace bluefern
