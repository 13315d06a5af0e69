#!/usr/bin/env bash
# Clicks on the window's Up and Dn buttons under a virtual X display, at ×1 and ×2: five
# clicks sent back to back, each press and release far quicker than the program reads the
# pointer, must all act; a held press acts once, when it is let go.
set -euo pipefail
source "$(dirname "$0")/shell_test.sh"
binary=$(realpath "$1")
source "$(dirname "$0")/window_lib.sh"
work=$(mktemp -d)
at_exit 'window_cleanup; rm -rf "$work"'
cd "$work"

# The row (1 to 9, 9 for the bottom-of-file row) that carries the selection bar, judged by a
# pixel of the middle column left of any text; "none" when no row does, "several" when more.
selected_row() {
  local scale=$1 row found=none
  snap shot.xwd "$window"
  local points=()
  for row in 1 2 3 4 5 6 7 8 9; do points+=($((212 * scale)) $(((104 + 16 * (row - 1)) * scale))); done
  row=0
  while read -r colour; do
    row=$((row + 1))
    if [ "$colour" = aaaaaa ]; then
      if [ "$found" = none ]; then found=$row; else found=several; fi
    fi
  done < <(pixels shot.xwd "${points[@]}")
  echo "$found"
}

row_is() {
  test "$(selected_row "$1")" = "$2"
}

# expect_row SCALE ROW WHAT: waits for the selection to reach ROW, saying where it is if not.
expect_row() {
  if ! poll_until 20 row_is "$1" "$2"; then
    fail "×$1, $3: the selection is on row $(selected_row "$1"), not row $2"
  fi
}

# Eight entries AAA to HHH; the selection starts on the bottom-of-file row, row 9.
for name in AAA BBB CCC DDD EEE FFF GGG HHH; do printf '%-272s' "$name"; done >book.dat

for scale in 1 2; do
  cp book.dat VEDIROZ.DAT
  start_display
  start_program --scale "$scale"
  expect_row "$scale" 9 "at start"

  # The Up button is the zone 520 < x < 552, 101 < y < 124 of the screen.
  clicks=()
  for _ in 1 2 3 4 5; do clicks+=(mousedown 1 mouseup 1); done
  xdotool mousemove --window "$window" $((536 * scale)) $((112 * scale)) "${clicks[@]}"
  expect_row "$scale" 4 "after five quick clicks on Up"

  # Dn (553 < x < 584): held, the press acts only once the button is let go.
  xdotool mousemove --window "$window" $((568 * scale)) $((112 * scale)) mousedown 1
  sleep 0.5
  if ! row_is "$scale" 4; then
    fail "×$scale: a held press on Dn acted before its release"
  fi
  xdotool mouseup 1
  expect_row "$scale" 5 "after a held click on Dn"

  window_cleanup
done
echo "window clicks passed"
