#!/usr/bin/env bash
# Opens the real SDL window under a virtual X display: a scripted run takes its screenshot
# and ends cleanly, SIGTERM, SIGINT and SIGHUP end an idle window as Esc would, and without
# any display the program says so and exits with 1.
set -euo pipefail
source "$(dirname "$0")/shell_test.sh"
binary=$1
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
cd "$work"
printf 'key Up\nshot window.ppm\nkey Esc\n' > script.txt
xvfb-run -a -s "-screen 0 1280x1024x24" "$binary" --script script.txt
test "$(head -c 15 window.ppm | tr '\n' ' ')" = "P6 640 480 255 "
test "$(stat -c %s window.ppm)" -eq $((15 + 640 * 480 * 3))
test "$(stat -c %s VEDIROZ.DAT)" -eq 272

# Job control, so that the program in the background keeps SIGINT (a shell script's
# background jobs otherwise start with it ignored, and an ignored signal stays ignored).
cat > idle.sh <<INNER
#!/usr/bin/env bash
set -m
for signal in TERM INT HUP; do
  "$binary" & pid=\$!
  sleep 1
  kill -\$signal \$pid
  wait \$pid || { echo "SIG\$signal ended the window with status \$?"; exit 1; }
  test ! -e temp.tmp
done
INNER
chmod +x idle.sh
xvfb-run -a -s "-screen 0 1280x1024x24" ./idle.sh

set +e
message=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$binary" --script script.txt 2>&1 >/dev/null)
status=$?
set -e
test "$status" -eq 1
grep -q -- '--headless' <<<"$message"
grep -q -- 'scripted runs and screenshots' <<<"$message"
echo "window runs passed"
