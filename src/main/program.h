// The command line: picks the window or the headless backend, the clock and the script,
// then runs the application. Used by the bluefern executable and by the end-to-end tests.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace bluefern {

// Exit status: 0 after Esc, a quit or the end of the script; 1 when the program cannot run
// (no display, a failure that recurs at every restart); 2 for a bad option or script line.
// --export and --import end as RunExchange (main/exchange_command.h) says.
//
// probe is for tests: its fault is armed on the file gate before the first file operation,
// the number of file operations the run made, the operations themselves, and the main
// sequence's FailureFlag at its end (1 after a failure since the last dialing that opened its
// port) are handed back in it. Null costs nothing.
struct RunProbe {
  FileFault fault;
  std::int64_t operations = 0;
  std::vector<FileOperation> log;
  int failureFlag = 0;
};
int RunProgram(const std::vector<std::string>& args, RunProbe* probe = nullptr);

}  // namespace bluefern
