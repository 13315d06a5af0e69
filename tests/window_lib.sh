# Sourced by the window tests: a private virtual X display, the program's window on it, and
# pixels read back from the X server, so that a test sees what a user would see.
# The caller sets `work` (a scratch folder that it removes) and calls window_cleanup on exit.

window_pids=()

# Ends what was started, newest first, so that the X server goes last.
window_cleanup() {
  local i
  for ((i = ${#window_pids[@]} - 1; i >= 0; i--)); do
    kill "${window_pids[i]}" 2>/dev/null || true
    wait "${window_pids[i]}" 2>/dev/null || true
  done
  window_pids=()
}

# poll_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds;
# fails once SECONDS have passed without success.
poll_until() {
  local tries=$(($1 * 10))
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    if [ "$tries" -le 0 ]; then return 1; fi
    sleep 0.1
  done
}

# start_display: a new 1280 x 1024 X server on a free display number, as DISPLAY. It takes
# only clients with its cookie (XAUTHORITY), so that no other program on a shared machine (an
# xvfb-run -a that picked the same number) can put a window over the program's.
start_display() {
  local file="$work/display.$RANDOM"
  : >"$file"
  export XAUTHORITY="$work/xauthority"
  echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" |
    xauth -q -f "$XAUTHORITY" nmerge -
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$file" 2>/dev/null &
  window_pids+=($!)
  poll_until 20 test -s "$file" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n 1 "$file")"
}

# start_window_manager: openbox on DISPLAY, waiting until it manages windows; fails when
# openbox is not installed.
start_window_manager() {
  command -v openbox >/dev/null || return 1
  local ready="$work/wm-ready.$RANDOM"
  openbox --startup "touch $ready" >/dev/null 2>&1 &
  window_pids+=($!)
  poll_until 20 test -e "$ready"
}

# find_window: sets `window` to the program's visible X window once the same one is found
# twice, a few tenths of a second apart. SDL may drop the first window it shows and make
# another as it sets up drawing; a search that meets a window going away fails with
# BadWindow, and the next one finds the window that stays.
find_window() {
  local first
  first=$(xdotool search --onlyvisible --name '^bluefern' 2>/dev/null | head -n 1) || true
  [ -n "$first" ] || return 1
  sleep 0.3
  window=$(xdotool search --onlyvisible --name '^bluefern' 2>/dev/null | head -n 1) || true
  [ "$window" = "$first" ]
}

# start_program ARGS...: the program in the current folder; sets `window` to its X window.
start_program() {
  "$binary" "$@" &
  window_pids+=($!)
  window=""
  poll_until 20 find_window || true
  if [ -z "$window" ]; then
    echo "the program's window did not appear" >&2
    return 1
  fi
}

# geometry WINDOW: "X Y WIDTH HEIGHT" of the window as the X server has it.
geometry() {
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$1")" || return 1
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  echo "$x $y $w $h"
}

# snap FILE [WINDOW]: the window's pixels (or the whole display's) as the X server has them.
snap() {
  if [ -n "${2:-}" ]; then xwd -silent -id "$2" >"$1"; else xwd -silent -root >"$1"; fi
}

# pixels FILE X Y [X Y ...]: the colour of each point of an xwd dump, as RRGGBB, one a line.
pixels() {
  perl -e '
    use strict; use warnings;
    my $file = shift; open(my $in, "<:raw", $file) or die "$file: $!\n";
    local $/; my $data = <$in>;
    my @h = unpack("N25", substr($data, 0, 100));
    my ($headerBytes, $width, $height, $byteOrder, $bitsPerPixel, $lineBytes, $colours) =
        @h[0, 4, 5, 7, 11, 12, 19];
    my $start = $headerBytes + $colours * 12;
    while (@ARGV) {
      my ($x, $y) = splice(@ARGV, 0, 2);
      die "($x, $y) is outside the ${width}x$height image\n"
          if $x < 0 || $y < 0 || $x >= $width || $y >= $height;
      my $bytes = substr($data, $start + $y * $lineBytes + $x * $bitsPerPixel / 8, 4) . "\0";
      my $value = $byteOrder ? unpack("N", $bytes) >> (32 - $bitsPerPixel) : unpack("V", $bytes);
      printf("%06x\n", $value & 0xffffff);
    }' "$@"
}
