#!/usr/bin/env python3
"""Run bluefern's benchmarks and print one table, also written to bench/results.md.

Figures are medians of several runs. Where a figure has a peer (the same work
another way or under other conditions) both are given with their ratio.

  in-process    the Google Benchmark binary (build/bluefern_bench), repeated
  whole process the program started as a process, timed here in a loop
  fsync share   Insert and Erase with the scratch folder on disk (TMPDIR, default
                /var/tmp) and on a tmpfs (/dev/shm), where a flush costs nothing
  sort, query   GNU sort -f -s and grep -i -c on the same keys or entries, run as
                processes in the same benchmark iteration (bench/sort_bench.cpp,
                bench/query_bench.cpp); a query's figure is its whole headless run
                less the run that opens the query and leaves it at once
  window        the SDL backend on a private Xvfb display: CPU time while idle
                (command loop, field editor, Sort's pick list), from
                /proc/PID/stat, and the latency from a key event injected with
                XTest to the first frame in the X server that shows it

Usage: python3 bench/run_bench.py [--build DIR] [--quick]
"""

import argparse
import ctypes
import datetime
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLOCK = "2024-03-05 21:41:07"
RECORD = 272


def machine():
    model = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return {
        "cpu": model,
        "cores": os.cpu_count(),
        "kernel": platform.release(),
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
    }


def gbench(binary, pattern, repetitions, env=None):
    """Median real time in milliseconds of each benchmark matching pattern."""
    return {name: b["real_time_ms"] for name, b in
            gbench_medians(binary, pattern, repetitions, env).items()}


def gbench_medians(binary, pattern, repetitions, env=None):
    """The median aggregate of each benchmark matching pattern, counters included, with its
    real time in milliseconds added as real_time_ms."""
    out = subprocess.run(
        [binary, "--benchmark_filter=" + pattern, "--benchmark_format=json",
         "--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True, env=dict(os.environ, **(env or {}))).stdout
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            if b.get("error_occurred"):
                raise SystemExit("benchmark failed: " + b["run_name"])
            medians[b["run_name"]] = dict(b, real_time_ms=b["real_time"] * scale[b["time_unit"]])
    return medians


def phone_book(folder, entries):
    with open(os.path.join(folder, "VEDIROZ.DAT"), "wb") as f:
        f.write(b"x" * (RECORD * entries))


def numbered_phone_book(folder, entries):
    """entries different entries, each field naming its number."""
    widths = [20, 20, 30, 30, 20, 20, 20, 14, 30, 68]
    with open(os.path.join(folder, "VEDIROZ.DAT"), "wb") as f:
        for n in range(1, entries + 1):
            for k, width in enumerate(widths):
                text = ("F%d-%d" % (k + 1, n)).encode()[:width]
                f.write(text + b" " * (width - len(text)))


def import_peak_memory(binary, entries):
    """Peak resident size of --import of a vCard file of the entries into an empty phone
    book, as a process (MB), with the sizes of its input and of the phone book it makes."""
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    try:
        source, target = os.path.join(folder, "source"), os.path.join(folder, "target")
        os.mkdir(source)
        os.mkdir(target)
        numbered_phone_book(source, entries)
        subprocess.run([binary, "--export", "all.vcf"], cwd=source, check=True,
                       capture_output=True)
        vcf = os.path.join(source, "all.vcf")
        child = subprocess.Popen([binary, "--import", vcf], cwd=target,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = status
        if status != 0:
            raise SystemExit("the import for the memory figure failed")
        book = os.path.getsize(os.path.join(target, "VEDIROZ.DAT"))
        return usage.ru_maxrss / 1024.0, (os.path.getsize(vcf) + book) / 1048576.0
    finally:
        shutil.rmtree(folder)


def whole_process_startup(binary, entries, runs):
    """Start to first complete main screen and out again, as a process: median ms."""
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    try:
        phone_book(folder, entries)
        script = os.path.join(folder, "empty.txt")
        open(script, "w").close()
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run([binary, "--headless", "--clock", CLOCK, "--script", script],
                           cwd=folder, check=True)
            times.append((time.perf_counter() - start) * 1e3)
        return statistics.median(times)
    finally:
        shutil.rmtree(folder)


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


class Window:
    """The program's SDL window on a private Xvfb display, read and typed into through Xlib."""

    def __init__(self, binary, folder):
        self.procs = []
        ready = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(ready[1]), "-screen", "0",
                                 "1280x1024x24", "-nolisten", "tcp"],
                                pass_fds=[ready[1]], stderr=subprocess.DEVNULL)
        self.procs.append(xvfb)
        os.close(ready[1])
        number = os.read(ready[0], 64).decode().strip()
        os.close(ready[0])
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.env.pop("WAYLAND_DISPLAY", None)
        # The display number comes before the server takes connections on every machine.
        deadline = time.monotonic() + 10
        while subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                             capture_output=True).returncode != 0:
            if time.monotonic() > deadline:
                raise RuntimeError("the X server did not start")
            time.sleep(0.1)
        self.program = subprocess.Popen([binary, "--scale", "1"], cwd=folder, env=self.env)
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
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.x11.XOpenDisplay((":" + number).encode())
        if not self.display:
            raise RuntimeError("cannot open the display")

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            p.wait()

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.program.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def idle_percent(self, seconds):
        before, start = self.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        return 100.0 * (self.cpu_seconds() - before) / (time.monotonic() - start)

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

    def has_colour(self, x, y, w, h, rgb):
        image = self.x11.XGetImage(self.display, self.window, x, y, w, h, 0xFFFFFFFF, 2)
        if not image:
            raise RuntimeError("cannot read the window")
        img = image.contents
        found = False
        for row in range(h):
            line = img.bytes_per_line * row
            for col in range(w):
                at = line + 4 * col
                if (img.data[at + 2], img.data[at + 1], img.data[at]) == rgb:
                    found = True
        img.destroy_image(ctypes.cast(image, ctypes.c_void_p))
        return found


YELLOW = (0xFF, 0xFF, 0x55)
RED = (0xAA, 0x00, 0x00)
# The first cell of the First Name field in the record form, without the cursor's bar.
FIRST_CELL = (144, 80, 8, 14)
# Inside the pick list's selection bar on its first item, right of the item's text.
PICK_BAR = (326, 146, 8, 8)


def window_figures(binary, samples, seconds):
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    window = None
    try:
        phone_book(folder, 1)
        window = Window(binary, folder)
        time.sleep(1.0)
        loop = statistics.median(window.idle_percent(seconds) for _ in range(3))
        # Change the sample entry: the field editor waits in its First Name field.
        window.keys("Up", "c")
        time.sleep(0.5)
        editor = statistics.median(window.idle_percent(seconds) for _ in range(3))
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
        time.sleep(0.5)
        # The Sort command's "Select Field" pick list, left with Esc (nothing changes).
        window.keys("s")
        deadline = time.monotonic() + 5
        while not window.has_colour(*PICK_BAR, RED):
            if time.monotonic() > deadline:
                raise RuntimeError("the pick list did not open")
        time.sleep(0.5)
        pick = statistics.median(window.idle_percent(seconds) for _ in range(3))
        window.keys("Escape")
        return loop, editor, pick, statistics.median(latencies), max(latencies)
    finally:
        if window:
            window.close()
        shutil.rmtree(folder)


def fmt(value, unit):
    if value is None:
        return "-"
    if unit == "ms" and value < 1:
        return "%.1f µs" % (value * 1e3)
    if unit == "%":
        return "%.2f %%" % value
    return "%.2f %s" % (value, unit)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--quick", action="store_true", help="fewer runs, for a smoke test")
    parser.add_argument("--out", default=os.path.join(ROOT, "bench", "results.md"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    bench = os.path.join(build, "bluefern_bench")
    binary = os.path.join(build, "bluefern")
    reps, runs, samples, seconds = (3, 5, 5, 0.5) if args.quick else (7, 21, 30, 2.0)

    rows = []  # (measure, figure, peer measure, peer figure, unit)
    inproc = gbench(bench, "StartUp|FullRepaint|OneRowMove", reps)
    disk_dir = os.environ.get("TMPDIR", "/var/tmp")
    disk = gbench(bench, "BM_InsertBlankAtFirst|BM_EraseFirst", reps, {"TMPDIR": disk_dir})
    shm = gbench(bench, "BM_InsertBlankAtFirst|BM_EraseFirst", reps, {"TMPDIR": "/dev/shm"}) \
        if os.path.isdir("/dev/shm") else {}
    for n, label in ((1, "1 entry"), (32767, "32 767 entries")):
        rows.append(("Start-up to the main screen and out, %s, whole process" % label,
                     whole_process_startup(binary, n, runs),
                     "in-process", inproc["StartUp/%d" % n], "ms"))
    rows.append(("Full repaint of the main screen", inproc["FullRepaint"],
                 "one-row move", inproc["OneRowMove"], "ms"))
    for name, label in (("BM_InsertBlankAtFirst", "Insert at row 1"),
                        ("BM_EraseFirst", "Erase of entry 1")):
        rows.append(("%s, 32 767 entries, with fsync (%s)" % (label, disk_dir), disk[name],
                     "on tmpfs (no fsync cost)", shm.get(name), "ms"))
    sort = gbench_medians(bench, "BM_SortVersusGnuSort", reps)
    for n, label in ((1000, "1 000"), (10000, "10 000"), (32767, "32 767")):
        for order, kind in ((0, "random"), (1, "reversed"), (2, "sorted")):
            b = sort["BM_SortVersusGnuSort/entries:%d/order:%d/manual_time" % (n, order)]
            rows.append(("Sort on Last Name, %s entries, %s keys" % (label, kind),
                         b["real_time_ms"], "GNU sort -f -s, same keys", b["gnu_sort_ms"], "ms"))
    query = gbench_medians(bench, "BM_Query", reps)
    base = query["BM_QueryOpenedAndLeft"]["real_time_ms"]
    for name, label in (("BM_QueryScanWithNoMatch", "no match"),
                        ("BM_QueryPrintEveryEntry", "every entry to the printed list in a file")):
        b = query[name]
        rows.append(("Query of 32 767 entries, %s (run less opening and leaving, %s)"
                     % (label, fmt(base, "ms")), b["real_time_ms"] - base,
                     "grep -i -c, same entries as lines", b["grep_ms"], "ms"))
    exchange = gbench_medians(bench, "BM_ImportHundredIntoFullBook|BM_Export|BM_ImportFoldedCard|"
                              "BM_ImportVdir", reps, {"TMPDIR": disk_dir})
    exchange = {name: b["real_time_ms"] for name, b in exchange.items()}
    rows.append(("Import of 100 CSV entries into 32 767", exchange["BM_ImportHundredIntoFullBook"],
                 "-", None, "ms"))
    rows.append(("Import of one 1 MB card folded 16 384 times, its first line naming "
                 "quoted-printable without a colon", exchange["BM_ImportFoldedCard"],
                 "-", None, "ms"))
    peak, held = import_peak_memory(binary, 32767)
    rows.append(("Peak resident memory, import of 32 767 vCard entries, whole process",
                 peak, "the input file and the phone book it makes", held, "MB"))
    rows.append(("Export of 32 767 entries, CSV", exchange["BM_Export/0"],
                 "vCard 4.0", exchange["BM_Export/1"], "ms"))
    vdir_ms = exchange["BM_ExportVdir"]
    rows.append(("Export of 32 767 entries to a new vdir (%s), %.0f files a second"
                 % (disk_dir, 32767 / vdir_ms * 1e3), vdir_ms,
                 "one vCard 4.0 file", exchange["BM_Export/1"], "ms"))
    vdir_ms = exchange["BM_ImportVdir/0"]
    rows.append(("Import of a vdir of 32 767 files, %.0f files a second"
                 % (32767 / vdir_ms * 1e3), vdir_ms,
                 "one vCard file of them", exchange["BM_ImportVdir/1"], "ms"))
    if shutil.which("Xvfb") and shutil.which("xdotool"):
        loop, editor, pick, latency, worst = window_figures(binary, samples, seconds)
        rows.append(("CPU while idle, command loop (SDL, Xvfb)", loop,
                     "field editor", editor, "%"))
        rows.append(("CPU while idle, Sort's pick list (SDL, Xvfb)", pick,
                     "command loop", loop, "%"))
        rows.append(("Key to screen, field editor (SDL, Xvfb), median", latency,
                     "worst of %d" % samples, worst, "ms"))
    else:
        print("Xvfb or xdotool missing: no window figures", file=sys.stderr)

    info = machine()
    lines = ["| Measure | Figure | Peer | Peer figure | Ratio |", "|---|---:|---|---:|---:|"]
    for measure, figure, peer, peer_figure, unit in rows:
        ratio = "%.2f" % (figure / peer_figure) if figure and peer_figure else "-"
        lines.append("| %s | %s | %s | %s | %s |" % (measure, fmt(figure, unit), peer,
                                                    fmt(peer_figure, unit), ratio))
    text = "\n".join([
        "# Benchmark results", "",
        "Machine: %s, %d cores, Linux %s; run %s." % (info["cpu"], info["cores"],
                                                     info["kernel"], info["date"]),
        "Medians of %d repetitions (in-process), %d runs (whole process), %d key presses; "
        "CPU over 3 windows of %.1f s." % (reps, runs, samples, seconds), ""] + lines) + "\n"
    print(text)
    with open(args.out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
