#!/usr/bin/env bash
# Opens the real SDL window under a virtual X display, drives it with a script and checks
# that it took its screenshot and ended cleanly.
set -euo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'key Up\nshot window.ppm\nkey Esc\n' > script.txt
xvfb-run -a -s "-screen 0 1280x1024x24" "$binary" --script script.txt
test "$(head -c 15 window.ppm | tr '\n' ' ')" = "P6 640 480 255 "
test "$(stat -c %s window.ppm)" -eq $((15 + 640 * 480 * 3))
test "$(stat -c %s VEDIROZ.DAT)" -eq 272
echo "window run passed"
