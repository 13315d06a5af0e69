#!/usr/bin/env bash
# Configures (once) and builds the sanitized tree: the program, its modules and the test
# suite instrumented with AddressSanitizer and UndefinedBehaviorSanitizer, and, where clang's
# libFuzzer runtime is installed, the fuzz targets linked from the same objects (compiled
# with clang and the fuzzer's coverage, which the tests do not notice), so that one compile
# serves the sanitized tests and the fuzzing.
#   tests:   the program, its modules and the test suite, and the fuzz targets where possible
#   fuzzers: the fuzz targets alone
# Prints "pass skipped: REASON" and builds nothing where the compiler cannot.
# Usage: tools/sanitized_tree.sh BUILD_DIR JOBS tests|fuzzers
set -euo pipefail
trap '[[ $- == *e* ]] && echo "$0: line $LINENO: $BASH_COMMAND failed" >&2' ERR
build=$1
jobs=$2
what=$3
source_dir=$(cd "$(dirname "$0")/.." && pwd)

fuzzer_probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
can_fuzz() {
  command -v clang++ >/dev/null &&
    printf '%s\n' "$fuzzer_probe" | clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null
}
can_sanitize() {
  printf 'int main() { return 0; }\n' |
    "${CXX:-c++}" -x c++ -fsanitize=address,undefined -o /dev/null - 2>/dev/null
}
cached() {  # cached NAME: the build folder's cached value of NAME
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

# A tree configured without the fuzz targets (no clang then) is made again once clang can.
if [[ -f $build/CMakeCache.txt && $(cached BLUEFERN_FUZZ) != ON ]] && can_fuzz; then
  echo "clang's fuzzer is installed now: $build is configured again with clang"
  rm -rf "$build"
fi
if [[ ! -f $build/CMakeCache.txt ]]; then
  compiler=()
  fuzz=OFF
  if can_fuzz; then
    compiler=(-DCMAKE_CXX_COMPILER=clang++)
    fuzz=ON
  elif ! can_sanitize; then
    echo "pass skipped: the compiler cannot link AddressSanitizer and UBSan here"
    exit 0
  fi
  generator=()
  ! command -v ninja >/dev/null || generator=(-G Ninja)
  # Less optimised, and with line tables only, it compiles in half the time; the sanitizers'
  # reports still name the function, file and line. The program and the test kit are
  # instrumented; the test files themselves are not, which would triple their compile time.
  # Each layer's files compile in batches.
  sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  cmake -S "$source_dir" -B "$build" "${generator[@]}" "${compiler[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" -DBLUEFERN_HEADER_CHECKS=OFF \
    -DBLUEFERN_TEST_FILE_OPTIONS=-fno-sanitize=all -DBLUEFERN_LAYER_BATCHES=ON \
    -DBLUEFERN_FUZZ="$fuzz"
fi

targets=()
case $what in
  tests) targets=(bluefern bluefern_modules bluefern_tests) ;;
  fuzzers) ;;
  *) echo "usage: $0 BUILD_DIR JOBS tests|fuzzers" >&2; exit 2 ;;
esac
if [[ $(cached BLUEFERN_FUZZ) == ON ]]; then
  targets+=(fuzzers)
elif [[ $what == fuzzers ]]; then
  echo "pass skipped: fuzzing needs clang++ with its libFuzzer runtime (make deps installs clang and libclang-rt-dev)"
  exit 0
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
