"""xterm on a private Xvfb display, for pictures of the terminal and checks of what it shows.

A display of its own (a free number, found by Xvfb itself, and a cookie only this process
holds), one xterm of 80 x 30 cells running a command, keys typed into it with xdotool, and
its window read back as RGB pixels through xwd. The 16 colours are set to the program's
palette, so the picture's colours are the window's. Standard library only; needs Xvfb, xauth,
xterm, xdotool and xwd (Debian: xvfb xauth xterm xdotool x11-apps).
"""

import os
import secrets
import shutil
import struct
import subprocess
import tempfile
import time

TOOLS = ("Xvfb", "xauth", "xterm", "xdotool", "xwd")
# The 16 colours in the terminal's order (black, red, green, yellow, blue, ...), as the
# program's palette gives them.
TERMINAL_COLOURS = ["000000", "aa0000", "00aa00", "aa5500", "0000aa", "aa00aa", "00aaaa",
                    "aaaaaa", "555555", "ff5555", "55ff55", "ffff55", "5555ff", "ff55ff",
                    "55ffff", "ffffff"]
FONT = ("DejaVu Sans Mono", "10")


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def poll(done, seconds, what):
    deadline = time.monotonic() + seconds
    while not done():
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.05)


def read_xwd(data):
    """(width, height, RGB bytes) of an xwd dump of 32-bit pixels."""
    h = struct.unpack(">25I", data[:100])
    header, width, height, order, bpp, line, colours = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
    if bpp != 32:
        raise RuntimeError("xwd gave %d bits a pixel, not 32" % bpp)
    start = header + colours * 12
    red, green, blue = (2, 1, 0) if order == 0 else (1, 2, 3)
    out = bytearray(width * height * 3)
    for y in range(height):
        row = data[start + y * line:start + y * line + 4 * width]
        out[y * width * 3 + 0:(y + 1) * width * 3:3] = row[red::4]
        out[y * width * 3 + 1:(y + 1) * width * 3:3] = row[green::4]
        out[y * width * 3 + 2:(y + 1) * width * 3:3] = row[blue::4]
    return width, height, bytes(out)


class Xterm:
    """An xterm running argv (in cwd, with the environment entries given) on its own display."""

    def __init__(self, argv, cwd=None, env=None, vt340=False, rows=30, columns=80):
        self.work = tempfile.mkdtemp(prefix="bluefern-xterm-")
        self.processes = []
        try:
            self._start_display()
            options = ["-geometry", "%dx%d+0+0" % (columns, rows), "-b", "0", "+sb",
                       "-fa", FONT[0], "-fs", FONT[1], "-bg", "black", "-fg", "#aaaaaa",
                       "-xrm", "XTerm*cursorBlink: false", "-xrm", "XTerm*bellIsUrgent: false",
                       "-xrm", "XTerm*allowWindowOps: true"]
            for number, colour in enumerate(TERMINAL_COLOURS):
                options += ["-xrm", "XTerm*color%d: #%s" % (number, colour)]
            if vt340:
                options += ["-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256",
                            "-xrm", "XTerm*sixelScrolling: true"]
            environment = dict(os.environ, DISPLAY=self.display, XAUTHORITY=self.auth)
            environment.update(env or {})
            self.processes.append(subprocess.Popen(
                ["xterm"] + options + ["-e"] + list(argv), cwd=cwd, env=environment,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            poll(lambda: self._window() is not None, 20, "xterm's window")
        except BaseException:
            self.close()
            raise

    def _start_display(self):
        self.auth = os.path.join(self.work, "xauthority")
        open(self.auth, "wb").close()
        cookie = secrets.token_hex(16)
        # The server reads its cookie from the file before it knows its number; a client
        # looks it up by the number, added once the server says it.
        subprocess.run(["xauth", "-q", "-f", self.auth, "add", ":0", "MIT-MAGIC-COOKIE-1",
                        cookie], check=True)
        read, write = os.pipe()
        self.processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-auth", self.auth, "-screen", "0",
             "1280x1024x24", "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write)
        with os.fdopen(read) as answer:
            number = answer.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        subprocess.run(["xauth", "-q", "-f", self.auth, "add", self.display,
                        "MIT-MAGIC-COOKIE-1", cookie], check=True)

    def _x(self, argv, **kwargs):
        environment = dict(os.environ, DISPLAY=self.display, XAUTHORITY=self.auth)
        return subprocess.run(argv, env=environment, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, **kwargs)

    def _window(self):
        found = self._x(["xdotool", "search", "--onlyvisible", "--class", "xterm"]).stdout.split()
        self.window = found[0].decode() if found else None
        return self.window

    def key(self, *names):
        # Typed through the XTEST extension, as a keyboard types: xterm ignores keys sent to
        # its window as events. No window manager gives focus, so the pointer goes over it.
        self._x(["xdotool", "mousemove", "--window", self.window, "10", "10"], check=True)
        self._x(["xdotool", "key", "--delay", "50"] + list(names), check=True)

    def picture(self):
        """(width, height, RGB) of xterm's window now."""
        dump = self._x(["xwd", "-silent", "-id", self.window], check=True).stdout
        return read_xwd(dump)

    def steady_picture(self, done=lambda picture: True, seconds=20):
        """The window's picture once done(picture) holds and two dumps in a row agree."""
        last = None
        deadline = time.monotonic() + seconds
        while True:
            now = self.picture()
            if now == last and done(now):
                return now
            if time.monotonic() > deadline:
                raise RuntimeError("xterm's window did not settle")
            last = now
            time.sleep(0.1)

    def running(self):
        return self.processes and self.processes[-1].poll() is None

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
