#!/usr/bin/env bash
# Runs each fuzz target of BUILD_DIR (the sanitized tree, tools/sanitized_tree.sh) for SECONDS on
# a copy of its corpus in tests/fuzz/corpus/<name>/ (new inputs go to a scratch folder, so a
# run never changes the repository), up to JOBS targets at once. Prints the executions of each
# and their total. Every input has a time limit (TIMEOUT seconds): one that takes longer is a
# fault, so that a reader slow on some shape of input is found like a crash. The vCard and CSV
# readers get inputs large enough for a slow shape to show.
# Where the tree holds no fuzz targets (no clang's libFuzzer) it says so and skips.
# usage: run_fuzzers.sh BUILD_DIR SECONDS [JOBS]
set -eu
build=$1
seconds=$2
jobs=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
if ! compgen -G "$build/bin/*_fuzz" >/dev/null; then
  echo "pass skipped: $build holds no fuzz targets (tools/sanitized_tree.sh builds them where clang's libFuzzer is installed)"
  exit 0
fi

# LeakSanitizer's own tracer, which stops the threads for a leak check, now and then crashes
# on a loaded machine ("Tracer caught signal 11", then "LeakSanitizer has encountered a
# fatal error" and nothing found): a fault of the checker, not of an input.
checker_failed() {
  grep -q 'LeakSanitizer has encountered a fatal error' "$1" &&
    ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer: detected|libFuzzer)|runtime error:' "$1"
}

# One target's run; its log and exit status are left in the scratch folder. A run that the
# leak checker's crash ended is made once more, and its log says so.
fuzz() {
  local name=$1 corpus=$2
  local max_len=8192 status attempt
  case $name in
    vcard|csv) max_len=131072 ;;
  esac
  mkdir -p "$probe/$name"
  for attempt in 1 2; do
    set +e
    "$build/bin/${name}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -timeout="${TIMEOUT:-5}" \
      -print_final_stats=1 -artifact_prefix="$build/" "$probe/$name" "$corpus" \
      >"$probe/$name.log" 2>&1
    status=$?
    set -e
    if ((status == 0 || attempt == 2)) || ! checker_failed "$probe/$name.log"; then break; fi
    cp "$probe/$name.log" "$probe/$name.checker.log"
  done
  echo "$status" >"$probe/$name.status"
}

names=()
for corpus in "$here"/corpus/*/; do
  name=$(basename "$corpus")
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz "$name" "$corpus" &
done
wait

total=0
status=0
for name in "${names[@]}"; do
  if [ "$(cat "$probe/$name.status")" != 0 ]; then
    cat "$probe/$name.log"
    if checker_failed "$probe/$name.log"; then
      echo "fuzzing $name found a fault of LeakSanitizer's own: it crashed in both runs, finding nothing; run make fuzz-check again"
    else
      echo "fuzzing $name found a fault; the input is in the log above"
    fi
    status=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$probe/$name.log")
  again=""
  if [ -f "$probe/$name.checker.log" ]; then
    grep -h -B1 'LeakSanitizer has encountered a fatal error' "$probe/$name.checker.log"
    again=", run again after LeakSanitizer's own crash (above)"
  fi
  echo "fuzzed $name: $runs inputs in ${seconds}s$again"
  total=$((total + runs))
done
[ $status -eq 0 ] && echo "fuzzed: $total inputs in all"
exit $status
