#!/usr/bin/env bash
# The window shows exactly the frame the program drew, at ×1 and ×2, after screens that send
# it whole and keys that send it only the rows they changed (the selection moving, the form's
# field and cursor, frames held back to one per display refresh and let out together): a
# scripted run takes a shot of its frame and waits on the main screen, and the window's pixels
# are compared with the shot's, all but the rows of the running clock. The script's waits let
# each step reach the window as a frame of its own.
set -euo pipefail
source "$(dirname "$0")/shell_test.sh"
binary=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/window_lib.sh"
work=$(mktemp -d)
at_exit 'window_cleanup; rm -rf "$work"'
cd "$work"

cat >script.txt <<'SCRIPT'
key Up
wait 100
key Up
wait 100
key c
wait 300
type Zed
wait 100
key Down
wait 100
type Ann
wait 300
key Esc
wait 100
key Down
wait 100
key Up
wait 100
key Up
wait 100
shot frame.ppm
wait 60000
SCRIPT

for scale in 1 2; do
  printf '%-272s' AAA BBB CCC DDD EEE >VEDIROZ.DAT
  rm -f frame.ppm
  start_display
  start_program --scale "$scale" --script script.txt
  poll_until 20 test -s frame.ppm || fail "×$scale: the script took no shot"
  shows_frame() {
    snap window.xwd "$window"
    python3 "$here/window_shows_frame.py" window.xwd frame.ppm "$scale" 20 44 >difference.txt
  }
  if ! poll_until 10 shows_frame; then
    fail "×$scale: the window does not show the frame drawn: $(cat difference.txt)"
  fi
  window_cleanup
done
echo "window frames passed"
