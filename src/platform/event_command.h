// A command the user gives to run on an event (bluefern --watch --on-call COMMAND): run by
// /bin/sh, with the event's details in environment variables and never in the command's
// text, so that what a caller's network sends can never become part of a command. The
// program does not wait for it; it learns of its end at the next Reap.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace bluefern {

using EnvironmentVariables = std::vector<std::pair<std::string, std::string>>;

class EventCommand {
 public:
  explicit EventCommand(std::string command) : command_(std::move(command)) {}
  // Waits for the commands still running, so that none is left behind as a zombie.
  ~EventCommand();
  EventCommand(const EventCommand&) = delete;
  EventCommand& operator=(const EventCommand&) = delete;

  // Starts the command with variables added to the program's environment, its input from
  // /dev/null and its output the program's. Throws PlatformFailure when it cannot start.
  void Start(const EnvironmentVariables& variables);
  // The commands that ended since the last call and did not succeed, each said in words.
  std::vector<std::string> Reap();

 private:
  std::string command_;
  std::vector<pid_t> running_;
};

}  // namespace bluefern
