#!/usr/bin/env bash
# Alt+Enter under a virtual 1280 x 1024 X display, without a window manager and with
# openbox: full screen shows the whole screen at ×2 between black bars, a click lands on the
# button drawn under the pointer, and Alt+Enter again gives back the window's former place
# and size, time after time.
set -euo pipefail
source "$(dirname "$0")/shell_test.sh"
binary=$(realpath "$1")
source "$(dirname "$0")/window_lib.sh"
work=$(mktemp -d)
at_exit 'window_cleanup; rm -rf "$work"'
cd "$work"

# Screen points away from the clock and the selection: the four corners, the Esc and Up
# buttons, the list's dotted bottom, the title box.
points=(0 0 639 0 0 479 639 479 540 80 530 110 60 300 61 300 300 420 150 415)
# At ×2 on 1280 x 1024 the screen fills the width and leaves 32 rows above and below.
full_points=()
for ((i = 0; i < ${#points[@]}; i += 2)); do
  full_points+=($((2 * points[i] + 1)) $((32 + 2 * points[i + 1] + 1)))
done
bar_points=(0 0 1279 31 640 16 0 992 1279 1023 640 1010)

letterboxed() {
  snap root.xwd
  test "$(pixels root.xwd "${full_points[@]}")" = "$windowed_colours" &&
    test "$(pixels root.xwd "${bar_points[@]}" | sort -u)" = 000000
}

up_selected_row_8() {
  snap root.xwd
  # Row 8's bar in the middle column, at ×2 below the top bar.
  test "$(pixels root.xwd 424 $((32 + 2 * 216)))" = aaaaaa
}

window_drawn() {
  snap window.xwd "$window"
  test "$(pixels window.xwd 530 110)" = 00aaaa
}

geometry_is() {
  test "$(geometry "$window")" = "$1"
}

alt_enter() {
  xdotool mousemove 640 512 key alt+Return
}

# check_case NAME: the program's window on the current display, full screen and back twice.
check_case() {
  local name=$1
  for entry in AAA BBB CCC DDD EEE FFF GGG HHH; do printf '%-272s' "$entry"; done >VEDIROZ.DAT
  start_program --scale 1
  poll_until 20 window_drawn || fail "$name: the window shows no Up button"
  local before
  before=$(geometry "$window")
  windowed_colours=$(pixels window.xwd "${points[@]}")

  for round in 1 2; do
    alt_enter
    if ! poll_until 20 letterboxed; then
      fail "$name, round $round: full screen is not the whole screen at ×2 between black bars"
    fi
    if [ "$round" = 1 ]; then
      # Up (520 < x < 552, 101 < y < 124) as drawn in full screen: from the bottom-of-file
      # row to row 8.
      xdotool mousemove $((2 * 536)) $((32 + 2 * 112)) click 1
      if ! poll_until 20 up_selected_row_8; then
        fail "$name: a click on Up in full screen did not move the selection"
      fi
    fi
    alt_enter
    if ! poll_until 20 geometry_is "$before"; then
      fail "$name, round $round: left full screen at $(geometry "$window"), not $before"
    fi
  done
  window_cleanup
}

start_display
check_case "without a window manager"

start_display
if start_window_manager; then
  check_case "with openbox"
else
  window_cleanup
  echo "skipped the case with a window manager: openbox is not installed (make deps)"
fi
echo "window full screen passed"
