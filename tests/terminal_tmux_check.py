#!/usr/bin/env python3
"""The program under tmux, a second real terminal: keys typed with send-keys, the screen read
back with capture-pane and both it and the headless run's .ans screenshots read by pyte. The
cells (characters and colours) and the phone book at the end must be the headless run's.

Usage: terminal_tmux_check.py BLUEFERN SOURCE_DIR. Exit 77 (skipped) without tmux or pyte."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import pyte
except ImportError:
    print("pyte is not installed (Debian: python3-pyte): skipped")
    sys.exit(77)
if shutil.which("tmux") is None:
    print("tmux is not installed: skipped")
    sys.exit(77)

BINARY, SOURCE = sys.argv[1], sys.argv[2]
ROWS, COLUMNS = 30, 80
SHOW_SECONDS = 10
# The date line's clock and date: the headless clock is virtual, the terminal's real.
CLOCK_ROW, CLOCK_COLUMNS = 2, range(13, 68)

# The 16 colours as pyte names them (SGR 30-37, 90-97) and as the 256-colour table's first
# sixteen, in the terminal's order; the palette's order swaps blue/red and cyan/brown.
NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
NAMES += ["bright" + n for n in ["black", "red", "green", "brown", "blue", "magenta", "cyan",
                                 "white"]]
TO_PALETTE = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]


def colour(name):
    if name in NAMES:
        return TO_PALETTE[NAMES.index(name)]
    if name in pyte.graphics.FG_BG_256[:16]:
        return TO_PALETTE[pyte.graphics.FG_BG_256[:16].index(name)]
    return name  # the default colour, or one outside the 16


def cells(text):
    screen = pyte.Screen(COLUMNS, ROWS + 1)
    stream = pyte.Stream(screen)
    stream.feed(text)
    out = []
    for row in range(ROWS):
        line = screen.buffer[row]
        out.append([(line[col].data, colour(line[col].fg), colour(line[col].bg))
                    for col in range(COLUMNS)])
    return out


def differences(want, got):
    report = []
    for row in range(ROWS):
        for col in range(COLUMNS):
            if row == CLOCK_ROW and col in CLOCK_COLUMNS:
                continue
            if want[row][col] != got[row][col]:
                report.append("row %d col %d: want %r, got %r" % (row, col, want[row][col],
                                                                  got[row][col]))
    return report


def main():
    top = tempfile.mkdtemp(prefix="bluefern-tmux-")
    try:
        return check(top)
    finally:
        subprocess.run(["tmux", "-S", os.path.join(top, "socket"), "kill-server"],
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(top, ignore_errors=True)


def check(top):
    book = os.path.join(top, "book")
    os.mkdir(book)
    subprocess.run([BINARY, "--headless", "--clock", "2024-03-05 21:41:07", "--script",
                    os.path.join(SOURCE, "doc", "screenshots", "sample-book.txt")],
                   cwd=book, check=True)
    headless, typed = os.path.join(top, "headless"), os.path.join(top, "terminal")
    for folder in (headless, typed):
        os.mkdir(folder)
        shutil.copy(os.path.join(book, "VEDIROZ.DAT"), folder)
    # The main screen with an entry selected, its record form, Erase's question answered.
    steps = [(["Up", "Up"], "main.ans"), (["m"], "more.ans"), (["Escape"], None),
             (["e"], "erase.ans"), (["y"], "erased.ans")]
    script = ""
    for keys, shot in steps:
        for key in keys:
            script += "key %s\n" % {"Escape": "Esc"}.get(key, key)
        if shot:
            script += "shot %s\n" % shot
    with open(os.path.join(top, "script.txt"), "w") as f:
        f.write(script)
    subprocess.run([BINARY, "--headless", "--script", os.path.join(top, "script.txt")],
                   cwd=headless, check=True)

    socket = os.path.join(top, "socket")
    tmux = ["tmux", "-S", socket, "-f", "/dev/null"]
    env = dict(os.environ, LANG="C.UTF-8")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    subprocess.run(tmux + ["new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS),
                           "-e", "LANG=C.UTF-8", "cd '%s' && exec '%s' --terminal; sleep 1"
                           % (typed, BINARY)], env=env, check=True)
    subprocess.run(tmux + ["set-option", "-g", "remain-on-exit", "on"], check=True)

    def capture():
        return subprocess.run(tmux + ["capture-pane", "-p", "-e", "-N", "-t", "0"],
                              capture_output=True, text=True, env=env).stdout

    def wait_for(want):
        deadline = time.time() + SHOW_SECONDS
        while True:
            got = cells(capture().replace("\n", "\r\n"))
            report = differences(want, got)
            if not report or time.time() > deadline:
                return report
            time.sleep(0.1)

    deadline = time.time() + SHOW_SECONDS
    while "(bottom of file)" not in capture():
        if time.time() > deadline:
            print("the main screen never showed under tmux:\n" + capture())
            return 1
        time.sleep(0.1)
    failures = 0
    for keys, shot in steps:
        for key in keys:
            subprocess.run(tmux + ["send-keys", "-t", "0", key], check=True)
            time.sleep(0.15 if key == "Escape" else 0.02)
        if shot:
            with open(os.path.join(headless, shot), encoding="utf-8", newline="") as f:
                report = wait_for(cells(f.read()))
            if report:
                failures += 1
                print("%s under tmux differs from the headless cells:" % shot)
                print("\n".join(report[:20]))
    # Esc ends the program; the phone book is the headless run's.
    subprocess.run(tmux + ["send-keys", "-t", "0", "Escape"], check=True)
    deadline = time.time() + SHOW_SECONDS
    while subprocess.run(tmux + ["display-message", "-p", "-t", "0", "#{pane_dead}"],
                         capture_output=True, text=True).stdout.strip() != "1":
        if time.time() > deadline:
            print("the program did not end on Esc under tmux")
            return 1
        time.sleep(0.1)
    with open(os.path.join(headless, "VEDIROZ.DAT"), "rb") as a, \
            open(os.path.join(typed, "VEDIROZ.DAT"), "rb") as b:
        if a.read() != b.read():
            failures += 1
            print("the phone book under tmux is not the headless run's")
    print("tmux: %d of %d screens differ" % (failures, sum(1 for _, s in steps if s)))
    return 1 if failures else 0


sys.exit(main())
