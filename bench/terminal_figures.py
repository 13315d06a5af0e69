"""The terminal backend's idle figures for run_bench.py: the program's CPU time while it waits
in each wait of window_figures.WAITS, in turns with the command loop of the same program, with
--terminal on a pseudo-terminal of 80 x 30 (TERM=xterm-256color) whose output is read all the
while, so that the program never waits for the terminal.

Before a figure is taken, the terminal must show the cells that a headless run of the same
keys writes to a .ans screenshot, both read by pyte, all but the clock's row and the rows that
blink, so that every figure is known to come from the screen it names.
"""

import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import tempfile
import termios
import time

import window_figures

try:
    import pyte
except ImportError:  # Debian's python3-pyte, for Debian's Python
    pyte = None

CLOCK = window_figures.CLOCK
COLUMNS, ROWS = 80, 30
# The date line with the running clock, which a headless run's virtual clock draws otherwise.
CLOCK_ROWS = {2}
# Keys as window_figures names them (X keysyms), as the terminal sends them (keypad mode).
TERMINAL_KEYS = {"Escape": b"\x1b", "Up": b"\x1bOA", "Down": b"\x1bOB", "Tab": b"\t"}
# After Esc, longer than the terminal backend's escape delay, so that the next key is not
# read as the rest of an escape sequence.
AFTER_ESCAPE_S = 0.15


def start_in_terminal(binary, folder, *args):
    """The program with --terminal and args in folder on a new 80 x 30 pseudo-terminal:
    (pid, master)."""
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execve(binary, [binary, "--terminal"] + list(args), env)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 80, 0, 0))
    os.kill(pid, 28)  # SIGWINCH: the size is set after the start
    return pid, master


def read_terminal(master, timeout, until=None):
    """What the program writes to its terminal for up to timeout seconds, or until until(got)."""
    got = b""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], max(0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(master, 65536)
        got += chunk
        if until and until(got):
            break
    return got


def end_in_terminal(pid, master):
    os.write(master, b"\x1b")
    time.sleep(0.2)
    os.write(master, b"\x1b")
    os.waitpid(pid, 0)


# The 16 colours as pyte names them (SGR 30-37, 90-97), in the terminal's order; a terminal
# of 256 colours gets the same ones as the table's first sixteen.
COLOUR_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
COLOUR_NAMES += ["bright" + n for n in COLOUR_NAMES]


def colour(name):
    """A cell's colour as its number among the 16, however the terminal was told it."""
    if name in COLOUR_NAMES:
        return COLOUR_NAMES.index(name)
    if name in pyte.graphics.FG_BG_256[:16]:
        return pyte.graphics.FG_BG_256[:16].index(name)
    return name  # the default colour, or one outside the 16


def cells(screen):
    """Each cell's character, and its colours unless it is blank: a blank may be erased with
    the terminal's own background (bce), which pyte does not take up."""
    return [[(c.data, colour(c.fg), colour(c.bg)) if c.data != " " else (" ",) for c in
             (screen.buffer[row][col] for col in range(COLUMNS))] for row in range(ROWS)]


def ans_cells(path):
    screen = pyte.Screen(COLUMNS, ROWS + 1)
    with open(path, encoding="utf-8", newline="") as f:
        pyte.Stream(screen).feed(f.read())
    return cells(screen)


def first_difference(want, got, skip):
    for row in range(ROWS):
        if row in skip:
            continue
        for col in range(COLUMNS):
            if want[row][col] != got[row][col]:
                return "row %d col %d: want %r, got %r" % (row, col, want[row][col],
                                                           got[row][col])
    return None


def reference_cells(binary, folder, keys_in, keys_out, com1):
    """What a headless run writes for the wait reached by keys_in: its cells, the rows that
    blink (they differ a tick later) and the main screen's cells after keys_out."""
    work = tempfile.mkdtemp(prefix="reference-", dir=folder)
    try:
        shutil.copy(os.path.join(folder, "VEDIROZ.DAT"), work)
        names = window_figures.SCRIPT_KEYS
        lines = ["key Up"] + ["key " + names.get(k, k) for k in keys_in]
        lines += ["shot in.ans", "wait 55", "shot blink.ans"]
        lines += ["key " + names.get(k, k) for k in keys_out] + ["key Up", "shot out.ans"]
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([binary, "--headless", "--clock", CLOCK, "--com1", com1, "--script",
                        "script.txt"], cwd=work, check=True, stdout=subprocess.DEVNULL)
        shown, blink, out = (ans_cells(os.path.join(work, name))
                             for name in ("in.ans", "blink.ans", "out.ans"))
        blinking = {row for row in range(ROWS) if shown[row] != blink[row]}
        return shown, CLOCK_ROWS | blinking, out
    finally:
        shutil.rmtree(work)


class Terminal:
    """The program with --terminal on a pseudo-terminal, its output read into a pyte screen."""

    def __init__(self, binary, folder, *args):
        self.pid, self.master = start_in_terminal(binary, folder, *args)
        self.screen = pyte.Screen(COLUMNS, ROWS + 1)
        self.stream = pyte.ByteStream(self.screen)

    def pump(self, seconds):
        self.stream.feed(read_terminal(self.master, seconds))

    def keys(self, *names):
        for name in names:
            os.write(self.master, TERMINAL_KEYS.get(name, name.encode()))
            self.pump(AFTER_ESCAPE_S if name == "Escape" else 0.02)

    def wait_for(self, want, skip, what, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            self.pump(0.05)
            difference = first_difference(want, cells(self.screen), skip)
            if difference is None:
                return
            if time.monotonic() > deadline:
                raise RuntimeError("the terminal does not show %s: %s" % (what, difference))

    def idle_percent(self, seconds):
        before, start = window_figures.cpu_seconds(self.pid), time.monotonic()
        self.pump(seconds)
        return 100.0 * (window_figures.cpu_seconds(self.pid) - before) / (time.monotonic() -
                                                                          start)

    def close(self):
        end_in_terminal(self.pid, self.master)
        os.close(self.master)


def idle_figures(binary, seconds, rounds=3):
    """For each wait of window_figures.WAITS: (what waits, its CPU %, the command loop's CPU
    %), medians of `rounds` turns. Needs pyte."""
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    modem = window_figures.Modem()
    figures = []
    try:
        window_figures.phone_book(folder, 1)
        for what, keys_in, keys_out in window_figures.WAITS:
            shown, skip, main = reference_cells(binary, folder, keys_in, keys_out,
                                                modem.device)
            work = tempfile.mkdtemp(prefix="terminal-", dir=folder)
            shutil.copy(os.path.join(folder, "VEDIROZ.DAT"), work)
            terminal = Terminal(binary, work, "--com1", modem.device)
            try:
                terminal.pump(0.5)
                terminal.keys("Up")
                terminal.wait_for(main, CLOCK_ROWS, "the main screen")
                turns = {"loop": [], "wait": []}
                for _ in range(rounds):
                    turns["loop"].append(terminal.idle_percent(seconds))
                    terminal.keys(*keys_in)
                    terminal.wait_for(shown, skip, what)
                    terminal.pump(0.2)
                    turns["wait"].append(terminal.idle_percent(seconds))
                    terminal.keys(*keys_out)
                    terminal.keys("Up")
                    terminal.wait_for(main, CLOCK_ROWS, "the main screen after " + what)
                    modem.drain()
                    terminal.pump(0.2)
            finally:
                terminal.close()
            figures.append((what, statistics.median(turns["wait"]),
                            statistics.median(turns["loop"])))
    finally:
        modem.close()
        shutil.rmtree(folder)
    return figures
