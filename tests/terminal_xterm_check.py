#!/usr/bin/env python3
"""The program in xterm on a private Xvfb display, xterm playing a VT340 with sixel graphics:
with --terminal=pixels each image must stand at its cell row, so that the window's picture is
the headless frame, every cell scaled to xterm's own cell size. Checked for the first screen
and after Up Up, which sends only the rows that changed. The screen's last row is characters
(an image there would scroll xterm's screen) and the clock is the real one: both are left out.

Usage: terminal_xterm_check.py BLUEFERN SOURCE_DIR. Exit 77 (skipped) without xterm, Xvfb,
xauth, xdotool or xwd."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(sys.argv[2], "tools"))
import xterm_display  # noqa: E402

missing = xterm_display.missing_tools()
if missing:
    print("not installed: %s (Debian: xterm xvfb xauth xdotool x11-apps): skipped"
          % ", ".join(missing))
    sys.exit(77)

BINARY, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
CLOCK = "2024-03-05 21:41:07"
PALETTE = [bytes.fromhex(c) for c in ("000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa "
                                      "555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff"
                                      ).split()]
CLOCK_ROWS = (1, 2)
ROWS, COLUMNS = 30, 80


def nearest(rgb):
    """The palette index nearest an RGB triple (sixel colours are given in percent)."""
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(PALETTE[i], rgb)))


def headless_frame(work, keys):
    script = os.path.join(work, "frame.txt")
    with open(script, "w") as f:
        f.write("".join("key %s\n" % key for key in keys) + "shot frame.ppm\n")
    subprocess.run([BINARY, "--headless", "--clock", CLOCK, "--script", script], cwd=work,
                   check=True)
    with open(os.path.join(work, "frame.ppm"), "rb") as f:
        data = f.read()
    return data[len(b"P6\n640 480\n255\n"):]


def differences(picture, frame):
    """The text rows (0 to 28) whose cells, scaled, the picture does not show as the frame."""
    width, height, rgb = picture
    cell_width, cell_height = width // COLUMNS, height // ROWS
    left, top = (width - COLUMNS * cell_width) // 2, (height - ROWS * cell_height) // 2
    cache, wrong = {}, []
    from_xs = [x // cell_width * 8 + (x % cell_width) * 8 // cell_width
               for x in range(COLUMNS * cell_width)]
    for row in range(ROWS - 1):
        if row in CLOCK_ROWS:
            continue
        bad = 0
        for y in range(row * cell_height, (row + 1) * cell_height):
            from_y = row * 16 + (y % cell_height) * 16 // cell_height
            for x, from_x in enumerate(from_xs):
                want = frame[(from_y * 640 + from_x) * 3:(from_y * 640 + from_x) * 3 + 3]
                at = ((top + y) * width + left + x) * 3
                shown = rgb[at:at + 3]
                if shown not in cache:
                    cache[shown] = PALETTE[nearest(shown)]
                bad += cache[shown] != want
        if bad:
            wrong.append((row, bad))
    return wrong


def main():
    work = tempfile.mkdtemp(prefix="bluefern-xterm-check-")
    try:
        subprocess.run([BINARY, "--headless", "--clock", CLOCK, "--script",
                        os.path.join(SOURCE, "doc", "screenshots", "sample-book.txt")],
                       cwd=work, check=True)
        book = os.path.join(work, "VEDIROZ.DAT")
        shutil.copyfile(book, os.path.join(work, "book"))
        first = headless_frame(work, [])
        moved = headless_frame(work, ["Up", "Up"])
        shutil.copyfile(os.path.join(work, "book"), book)
        with xterm_display.Xterm([BINARY, "--terminal=pixels", "--no-mouse"], cwd=work,
                                 vt340=True) as xterm:
            failures = []
            for name, frame, keys in (("the first screen", first, []),
                                      ("after Up Up", moved, ["Up", "Up"])):
                if keys:
                    xterm.key(*keys)
                try:
                    xterm.steady_picture(lambda picture: not differences(picture, frame))
                except RuntimeError:
                    wrong = differences(xterm.picture(), frame)
                    failures.append("%s: rows (row, pixels wrong) %s differ from the headless "
                                    "frame" % (name, wrong))
                    break
        for failure in failures:
            print(failure, file=sys.stderr)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
