// The bluefern executable: the whole program lives in the library.
#include <string>
#include <vector>

#include "main/program.h"

int main(int argc, char** argv) {
  return bluefern::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
