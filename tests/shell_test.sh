# Sourced first by every shell test, so that no failure is silent: a test that ends with a
# failure says which script, line and command failed. A command that fails under set -e is
# named by the ERR trap (kept for the EXIT trap, which prints it once, after the test's own
# output); a check the test makes itself ends with `fail MESSAGE`, which names its own line.
# Status 77 (skipped) is no failure. Clean-ups go through `at_exit`, since a test's own EXIT
# trap would replace this one.

set -E  # functions and command substitutions report to the ERR trap too
shell_test_failure=""
shell_test_cleanups=()

# at_exit COMMAND: runs COMMAND (a string for eval) as the test ends, newest first.
at_exit() {
  shell_test_cleanups+=("$1")
}

# fail MESSAGE...: ends the test with status 1, naming the line that called it.
fail() {
  shell_test_failure="${BASH_SOURCE[1]##*/}:${BASH_LINENO[0]}: $*"
  exit 1
}

shell_test_end() {
  local status=$1 i
  trap - ERR
  for ((i = ${#shell_test_cleanups[@]} - 1; i >= 0; i--)); do
    eval "${shell_test_cleanups[i]}" || true
  done
  ((status == 0 || status == 77)) && return
  echo "${0##*/} FAILED (status $status) at ${shell_test_failure:-the command $2}" >&2
}

# Only where set -e is on: elsewhere a failing command is one the test looks at itself.
shell_test_error() {
  [[ $- == *e* ]] && shell_test_failure="${BASH_SOURCE[1]##*/}:$2: $3 (status $1)"
  return 0
}

trap 'shell_test_error $? $LINENO "$BASH_COMMAND"' ERR
trap 'shell_test_end $? "$BASH_COMMAND"' EXIT
