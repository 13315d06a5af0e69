"""The SDL window's figures for run_bench.py, each on a private Xvfb display:

  idle CPU      the program's CPU time (and the X server's) while it waits in each kind of
                wait, from /proc/PID/task/*/schedstat (nanoseconds, every thread), in turns
                with the command loop of the same program: loop, screen, loop, screen ...
  key to screen from a key event injected with XTest to the first frame in the X server
                that shows it, in the field editor
  peak memory   VmHWM of the running program once its main screen shows

Before a figure is taken, the window must show what a headless run of the same keys draws
(tests/window_shows_frame.py compares them), all but the clock's rows and the rows that blink,
so that every figure is known to come from the screen it names.
"""

import ctypes
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import window_shows_frame  # noqa: E402

CLOCK = "2024-03-05 21:41:07"
RECORD = 272
# The date line and the running clock, which a headless run's virtual clock draws otherwise.
CLOCK_ROWS = range(20, 45)

# Each wait the program has, as a user reaches it from the main screen with the first entry
# selected, and leaves it again: (what waits, keys in, keys out). Key names are X keysyms.
WAITS = [
    ("field editor, Change", ["c"], ["Escape"]),
    # Esc leaves the new, empty entry in the phone book: Erase takes it out again.
    ("field editor, Insert", ["i"], ["Escape", "Up", "e", "y"]),
    ("field editor, the search form (Query, Screen)", ["q", "s"], ["Escape"]),
    ("field editor, Parms", ["p"], ["Escape"]),
    ("Sort's pick list", ["s"], ["Escape"]),
    ("dialog, the Erase question", ["e"], ["Escape"]),
    ("dialog, More's record view", ["m"], ["Escape"]),
    ("dialog, Query's \"Send This Query To ?\"", ["q"], ["Escape"]),
    ("dialog, Query's \"Print Test Labels ?\"", ["q", "l"], ["n", "Escape"]),
    ("dialog, the match browser", ["q", "s", "Tab"], ["Escape"]),
    ("the dialing box", ["d"], ["x"]),
]
SCRIPT_KEYS = {"Escape": "Esc"}


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


def cpu_seconds(pid):
    """CPU time of every live thread of the process, from the scheduler's nanosecond count."""
    total = 0
    for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def peak_resident_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    raise RuntimeError("no VmHWM for process %d" % pid)


class Modem:
    """A pseudo-terminal for --com1, its other side drained so that dialing never blocks."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        self.device = os.ttyname(self.slave)

    def drain(self):
        os.set_blocking(self.master, False)
        try:
            while os.read(self.master, 4096):
                pass
        except (BlockingIOError, OSError):
            pass

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def phone_book(folder, entries):
    with open(os.path.join(folder, "VEDIROZ.DAT"), "wb") as f:
        f.write(b"x" * (RECORD * entries))


def reference_frames(binary, folder, keys_in, keys_out, com1):
    """What a headless run draws for the wait reached by keys_in: the frame, the rows that
    blink (they differ a tick later) and the main screen after keys_out."""
    work = tempfile.mkdtemp(prefix="reference-", dir=folder)
    try:
        shutil.copy(os.path.join(folder, "VEDIROZ.DAT"), work)
        lines = ["key Up"] + ["key " + SCRIPT_KEYS.get(k, k) for k in keys_in]
        lines += ["shot in.ppm", "wait 55", "shot blink.ppm"]
        lines += ["key " + SCRIPT_KEYS.get(k, k) for k in keys_out] + ["key Up", "shot out.ppm"]
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([binary, "--headless", "--clock", CLOCK, "--com1", com1, "--script",
                        "script.txt"], cwd=work, check=True, stdout=subprocess.DEVNULL)
        frames = [window_shows_frame.read_ppm(os.path.join(work, name))
                  for name in ("in.ppm", "blink.ppm", "out.ppm")]
        blinking = {y for y, (a, b) in enumerate(zip(frames[0][2], frames[1][2])) if a != b}
        return frames[0], set(CLOCK_ROWS) | blinking, frames[2]
    finally:
        shutil.rmtree(work)


class Window:
    """The program's SDL window on a private Xvfb display, read and typed into through Xlib."""

    def __init__(self, binary, folder, *args):
        self.procs = []
        # A cookie, so that no other program on a shared machine (a test's xvfb-run -a that
        # picked the same display number) can put its window over this one.
        auth = os.path.join(folder, "xauthority")
        open(auth, "w").close()  # so that xauth does not say it found none
        subprocess.run(["xauth", "-q", "-f", auth, "nmerge", "-"], check=True,
                       input="ffff 0000  0000  0012 %s 0010 %s\n"
                       % (b"MIT-MAGIC-COOKIE-1".hex(), os.urandom(16).hex()), text=True)
        os.environ["XAUTHORITY"] = auth  # for this process's own Xlib connection
        ready = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(ready[1]), "-auth", auth,
                                      "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     pass_fds=[ready[1]], stderr=subprocess.DEVNULL)
        self.procs.append(self.xvfb)
        os.close(ready[1])
        # The whole line: the server may write it in pieces, and a piece written after this
        # end is closed kills it.
        number = b""
        while not number.endswith(b"\n"):
            piece = os.read(ready[0], 64)
            if not piece:
                raise RuntimeError("the X server did not start")
            number += piece
        number = number.decode().strip()
        os.close(ready[0])
        self.env = dict(os.environ, DISPLAY=":" + number, XAUTHORITY=auth)
        self.env.pop("WAYLAND_DISPLAY", None)
        # The display number comes before the server takes connections on every machine.
        deadline = time.monotonic() + 10
        while subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                             capture_output=True).returncode != 0:
            if time.monotonic() > deadline:
                raise RuntimeError("the X server did not start")
            time.sleep(0.1)
        self.program = subprocess.Popen([binary, "--scale", "1"] + list(args), cwd=folder,
                                        env=self.env)
        self.procs.append(self.program)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                "^bluefern"], env=self.env, capture_output=True, text=True,
                               timeout=20).stdout.split()
        if not found:
            raise RuntimeError("the window did not appear")
        self.window = int(found[0])
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.window)], env=self.env,
                       check=True, timeout=20)
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 2 + [ctypes.c_ulong, ctypes.c_int]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay((":" + number).encode())
        if not self.display:
            raise RuntimeError("cannot open the display")

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            p.wait()

    def idle_percent(self, seconds):
        """CPU of the program and of the X server over the next `seconds`, in % of a core."""
        before = cpu_seconds(self.program.pid), cpu_seconds(self.xvfb.pid), time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - before[2]
        return (100.0 * (cpu_seconds(self.program.pid) - before[0]) / elapsed,
                100.0 * (cpu_seconds(self.xvfb.pid) - before[1]) / elapsed)

    def keys(self, *names, hold=()):
        codes = [self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(n.encode()))
                 for n in names]
        held = [self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(n.encode()))
                for n in hold]
        for c in held:
            self.xtst.XTestFakeKeyEvent(self.display, c, 1, 0)
        for c in codes:
            self.xtst.XTestFakeKeyEvent(self.display, c, 1, 0)
            self.xtst.XTestFakeKeyEvent(self.display, c, 0, 0)
        for c in reversed(held):
            self.xtst.XTestFakeKeyEvent(self.display, c, 0, 0)
        self.x11.XFlush(self.display)

    def image(self, x, y, w, h):
        """The pixels of the rectangle as the planes function of window_shows_frame."""
        image = self.x11.XGetImage(self.display, self.window, x, y, w, h, 0xFFFFFFFF, 2)
        if not image:
            raise RuntimeError("cannot read the window")
        img = image.contents
        data = ctypes.string_at(img.data, img.bytes_per_line * h)
        lsb_first = img.byte_order == 0
        line = img.bytes_per_line
        img.destroy_image(ctypes.cast(image, ctypes.c_void_p))
        return window_shows_frame.zpixmap_planes(data, 0, w, line, lsb_first)

    def has_colour(self, x, y, w, h, rgb):
        planes = self.image(x, y, w, h)
        return any(tuple(p[col] for p in planes(row, 0, 1)) == rgb
                   for row in range(h) for col in range(w))

    def wait_for(self, frame, skip, what, timeout=10, nudge=None):
        """Until the window shows the frame but the rows of skip; the key nudge, if given, is
        typed again each second (a key typed before the window has the focus is lost)."""
        deadline = time.monotonic() + timeout
        nudged = time.monotonic()
        while True:
            if nudge and time.monotonic() - nudged > 1:
                self.keys(nudge)
                nudged = time.monotonic()
            difference = window_shows_frame.first_difference(self.image(0, 0, 640, 480), frame,
                                                             1, skip)
            if difference is None:
                return
            if time.monotonic() > deadline:
                raise RuntimeError("the window does not show %s: %s" % (what, difference))
            time.sleep(0.05)


def idle_figures(binary, seconds, rounds=3):
    """For each wait of WAITS: (what waits, its CPU %, the command loop's CPU %, the X server's
    CPU % while it waits, the X server's while the loop waits), medians of `rounds` turns."""
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    modem = Modem()
    figures = []
    try:
        phone_book(folder, 1)
        for what, keys_in, keys_out in WAITS:
            frame, skip, main = reference_frames(binary, folder, keys_in, keys_out, modem.device)
            work = tempfile.mkdtemp(prefix="window-", dir=folder)
            shutil.copy(os.path.join(folder, "VEDIROZ.DAT"), work)
            window = Window(binary, work, "--com1", modem.device)
            try:
                window.keys("Up")
                window.wait_for(main, CLOCK_ROWS, "the main screen", nudge="Up")
                turns = {"loop": [], "wait": [], "loop server": [], "wait server": []}
                for _ in range(rounds):
                    program, server = window.idle_percent(seconds)
                    turns["loop"].append(program)
                    turns["loop server"].append(server)
                    window.keys(*keys_in)
                    window.wait_for(frame, skip, what)
                    time.sleep(0.2)
                    program, server = window.idle_percent(seconds)
                    turns["wait"].append(program)
                    turns["wait server"].append(server)
                    window.keys(*keys_out)
                    window.keys("Up")
                    window.wait_for(main, CLOCK_ROWS, "the main screen after " + what)
                    modem.drain()
                    time.sleep(0.2)
            finally:
                window.close()
            m = {k: statistics.median(v) for k, v in turns.items()}
            figures.append((what, m["wait"], m["loop"], m["wait server"], m["loop server"]))
    finally:
        modem.close()
        shutil.rmtree(folder)
    return figures


YELLOW = (0xFF, 0xFF, 0x55)
# The first cell of the First Name field in the record form, without the cursor's bar.
FIRST_CELL = (144, 80, 8, 14)


def key_to_screen(binary, samples):
    """Milliseconds from a key typed into the field editor to the frame that shows it: the
    median and the worst of `samples`."""
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    window = None
    try:
        phone_book(folder, 1)
        window = Window(binary, folder)
        window.keys("Up", "c")
        time.sleep(0.5)
        latencies = []
        for _ in range(samples):
            window.keys("Home")
            window.keys("y", hold=("Control_L",))
            deadline = time.monotonic() + 5
            while window.has_colour(*FIRST_CELL, YELLOW):
                if time.monotonic() > deadline:
                    raise RuntimeError("the field was not cleared")
            time.sleep(0.05)
            start = time.perf_counter()
            window.keys("w")
            while not window.has_colour(*FIRST_CELL, YELLOW):
                if time.perf_counter() - start > 5:
                    raise RuntimeError("the typed key never showed")
            latencies.append((time.perf_counter() - start) * 1e3)
        window.keys("Escape")
        return statistics.median(latencies), max(latencies)
    finally:
        if window:
            window.close()
        shutil.rmtree(folder)


def peak_memory(binary, entries, runs):
    """Median VmHWM in MiB of the window with one entry and with `entries`, the two taking
    turns, once the main screen shows; and the phone book's size in MiB."""
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    figures = {1: [], entries: []}
    try:
        for _ in range(runs):
            for n in figures:
                work = tempfile.mkdtemp(prefix="window-", dir=folder)
                phone_book(work, n)
                main, _, _ = reference_frames(binary, work, [], [], "/dev/null")
                window = Window(binary, work)
                try:
                    window.keys("Up")
                    window.wait_for(main, CLOCK_ROWS, "the main screen of %d entries" % n,
                                    nudge="Up")
                    time.sleep(0.5)
                    figures[n].append(peak_resident_mib(window.program.pid))
                finally:
                    window.close()
        return (statistics.median(figures[1]), statistics.median(figures[entries]),
                RECORD * entries / 1048576.0)
    finally:
        shutil.rmtree(folder)
