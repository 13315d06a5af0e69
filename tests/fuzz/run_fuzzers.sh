#!/bin/sh
# Builds the fuzz targets with clang in their own build folder and runs each for SECONDS on
# a copy of its corpus in tests/fuzz/corpus/<name>/ (new inputs go to a scratch folder, so a
# run never changes the repository). Prints the executions of each and their total.
# Every input has a time limit (TIMEOUT seconds): one that takes longer is a fault, so that
# a reader slow on some shape of input is found like a crash. The vCard and CSV readers get
# inputs large enough for a slow shape to show.
# Without clang's libFuzzer runtime it says so and skips.
# usage: run_fuzzers.sh BUILD_DIR SECONDS [JOBS]
set -eu
build=$1
seconds=$2
jobs=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  > "$probe/probe.cpp"
if ! command -v clang++ >/dev/null 2>&1 ||
   ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "fuzzing skipped: clang++ with its libFuzzer runtime is missing (make deps installs it)"
  exit 0
fi

CXX=clang++ cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBLUEFERN_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers >/dev/null

total=0
for corpus in "$here"/corpus/*/; do
  name=$(basename "$corpus")
  scratch="$probe/$name"
  mkdir -p "$scratch"
  log="$probe/$name.log"
  case $name in
    vcard|csv) max_len=131072 ;;
    *) max_len=8192 ;;
  esac
  if ! "$build/bin/${name}_fuzz" -max_total_time="$seconds" -max_len="$max_len" \
       -timeout="${TIMEOUT:-5}" -print_final_stats=1 \
       -artifact_prefix="$build/" \
       "$scratch" "$corpus" >"$log" 2>&1; then
    cat "$log"
    echo "fuzzing $name found a fault; the input is in the log above"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzzed $name: $runs inputs in ${seconds}s"
  total=$((total + runs))
done
echo "fuzzed: $total inputs in all"
