// Writes the bash completion script for the program's options to the file named; the build
// runs it, so the script installed is always the one for the options compiled in.
#include <fstream>
#include <iostream>

#include "main/bash_completion.h"
#include "main/options.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bluefern_make_bash_completion OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << bluefern::BashCompletionScript(bluefern::OptionTable());
  out.close();
  if (!out) {
    std::cerr << "bluefern_make_bash_completion: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
