#!/usr/bin/env bash
# Keeps the layers honest: only the platform reaches the machine (window, terminal devices,
# clock, files), and no layer includes one above it.
set -uo pipefail
src=$1/src
status=0
machine='#include <(SDL|termios|sys/ioctl|sys/|ctime|chrono|fstream|cstdio|unistd|fcntl)'
if hits=$(grep -rnE "$machine" "$src/toolkit" "$src/main" "$src/reports" "$src/modem" 2>/dev/null); then
  echo "machine access outside src/platform:"; echo "$hits"; status=1
fi
check_up() {  # layer, then the layers it must not include
  local layer=$1; shift
  for above in "$@"; do
    if hits=$(grep -rn "#include \"$above/" "$src/$layer" 2>/dev/null); then
      echo "$layer includes the higher layer $above:"; echo "$hits"; status=1
    fi
  done
}
check_up platform toolkit main reports modem
check_up toolkit main reports modem
check_up reports main
check_up modem main reports
[ $status -eq 0 ] && echo "layering holds"
exit $status
