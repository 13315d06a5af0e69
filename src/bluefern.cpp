// The bluefern executable: the whole program lives in the library.
#include <string>
#include <vector>

#include "main/program.h"
#include "platform/standard_output.h"

int main(int argc, char** argv) {
  int status = bluefern::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
  // Last, so that nothing the program wrote there can be lost unnoticed.
  return bluefern::FinishStandardOutput(status);
}
