#!/usr/bin/env bash
# Proves that the build's layer rules bite: code compiled as one layer may not include a
# header of a layer above it, nor reach the machine past the platform; and code that keeps
# to the rules still compiles, so the checks cannot pass by refusing everything.
set -uo pipefail
compiler=$1
src=$2/src
status=0
try() {  # expected (pass|fail), layer, code
  local expected=$1 layer=$2 code=$3 forced=()
  [ "$layer" = kPlatform ] || forced=(-include "$src/forbidden.h")
  if printf '%s\n' "$code" | "$compiler" -std=c++20 -fsyntax-only -I "$src" $(pkg-config --cflags sdl2 2>/dev/null) \
      -DBLUEFERN_LAYER="$layer" "${forced[@]}" -x c++ - 2>/dev/null; then
    got=pass
  else
    got=fail
  fi
  if [ "$got" != "$expected" ]; then
    echo "expected the build to $expected for layer $layer: $code"
    status=1
  fi
}
# Upward includes.
try fail kToolkit '#include "store/phone_book.h"'
try fail kStore '#include "toolkit/panel.h"'
try fail kModem '#include "form/record_form.h"'
try fail kForm '#include "main/main_screen.h"'
try fail kPlatform '#include "toolkit/text.h"'
try pass kForm '#include "store/phone_book.h"
#include "toolkit/field_cycle.h"'
try pass kMain '#include "form/record_form.h"'
# The machine, outside the platform.
try fail kToolkit '#include <thread>'
try fail kMain '#include <filesystem>
bool f() { return std::filesystem::exists("x"); }'
try fail kStore '#include <fstream>
void f() { std::ofstream out("x"); }'
try fail kForm '#include <chrono>
auto f() { return std::chrono::steady_clock::now(); }'
try fail kToolkit '#include <unistd.h>
int f() { return unlink("x"); }'
try fail kMain '#include <SDL.h>'
try fail kMain 'int f() { return std::getenv("HOME") != nullptr; }'
try fail kToolkit 'long f() { return std::time(nullptr); }'
try pass kToolkit 'int f() { std::vector<int> v{3, 1}; std::sort(v.begin(), v.end()); return v[0]; }'
try pass kPlatform '#include <thread>
#include <fstream>
#include <unistd.h>'
[ $status -eq 0 ] && echo "layer rules hold"
exit $status
