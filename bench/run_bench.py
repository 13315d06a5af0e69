#!/usr/bin/env python3
"""Run bluefern's benchmarks and print one table, also written to bench/results.md.

Figures are medians of several runs. Where a figure has a peer (the same work
another way or under other conditions) both are given with their ratio.

  in-process    the Google Benchmark binary (build/bin/bluefern_bench), repeated
  whole process the program started as a process, timed here in a loop
  fsync share   Insert and Erase with the scratch folder on disk (TMPDIR, default
                /var/tmp) and on a tmpfs (/dev/shm), where a flush costs nothing
  sort, query   GNU sort -f -s and grep -i -c on the same keys or entries, run as
                processes in the same benchmark iteration (bench/sort_bench.cpp,
                bench/query_bench.cpp); the sort's peer adds one durable write of
                a file of the phone book's size (write, fsync, rename, directory
                fsync); a query's figure is its whole headless run less the run
                that opens the query and leaves it at once
  memory        peak resident size (GNU time's %M) of whole headless runs, of
                the import and of the sort, against a ceiling of twice the phone
                book plus what the libraries take (a headless run on one entry)
  dialing       the digits worked out for one number (in-process), and --dial as a
                whole process on a pseudo-terminal with and without --region, whose
                difference is what reading numbers adds, the library's loading included
  start-up      --version beside /bin/true and --export beside the same export
                in-process, each process started with posix_spawn, taking turns
  window        the SDL backend on a private Xvfb display (bench/window_figures.py):
                CPU time while idle in every kind of wait, in turns with the command
                loop of the same program, from /proc/PID/task/*/schedstat; the latency
                from a key event injected with XTest to the first frame in the X server
                that shows it; the peak resident size once the main screen shows
  terminal      --terminal in a pseudo-terminal (TERM=xterm-256color): the bytes
                sent for the whole main screen and per second while it waits, the
                CPU time while idle in every kind of wait, as for the window, each
                screen checked by pyte against a headless run's cells
                (bench/terminal_figures.py), the time from a key written to the
                terminal to the bytes that show it, and the peak resident size once
                the main screen is out
  calls         caller ID at 32 767 entries with a pseudo-terminal modem that answers
                OK (bench/incoming_figures.py): from the modem's NMBR line to the line
                of --watch and to the incoming-call box in the terminal, and the CPU
                of the main screen while it listens beside caller ID off

Usage: /usr/bin/python3 bench/run_bench.py [--build DIR] [--quick] [--terminal-only] (Debian's
Python, which has python3-pyte); --terminal-only measures the terminal's rows alone and puts
them in place in bench/results.md
"""

import argparse
import datetime
import json
import os
import platform
import random
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import incoming_figures
import terminal_figures
import window_figures

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))
from record_layout import RECORD_BYTES as RECORD, WIDTHS, record as layout_record  # noqa: E402

CLOCK = "2024-03-05 21:41:07"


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
            # A benchmark with a fixed count of iterations is named with it; the rows use the
            # plain name.
            name = re.sub(r"/iterations:\d+", "", b["run_name"])
            medians[name] = dict(b, real_time_ms=b["real_time"] * scale[b["time_unit"]])
    return medians


def phone_book(folder, entries):
    with open(os.path.join(folder, "VEDIROZ.DAT"), "wb") as f:
        f.write(b"x" * (RECORD * entries))


def numbered_phone_book(folder, entries):
    """entries different entries, each field naming its number."""
    with open(os.path.join(folder, "VEDIROZ.DAT"), "wb") as f:
        for n in range(1, entries + 1):
            f.write(layout_record(["F%d-%d" % (k + 1, n) for k in range(len(WIDTHS))]))


def peak_mib(args, cwd):
    """Peak resident size of one run of the program, in MiB. GNU time starts it: a process's
    peak counts what it held before its exec too, so a child of this Python would carry
    Python's size into the figure."""
    with tempfile.NamedTemporaryFile("r") as out:
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + args, cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if proc.returncode != 0:
            raise SystemExit("%s ended with status %d" % (" ".join(args), proc.returncode))
        return int(out.read().split()[-1]) / 1024.0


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
        peak = peak_mib([binary, "--import", vcf], target)
        book = os.path.getsize(os.path.join(target, "VEDIROZ.DAT"))
        return peak, (os.path.getsize(vcf) + book) / 1048576.0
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


def whole_process_dial(binary, region, runs):
    """--dial of one number on a pseudo-terminal, from region (None: no region, and a number
    with the access code written, which is dialed as written), started as a process and ended
    by a key: median ms."""
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    master, slave = os.openpty()
    try:
        script = os.path.join(folder, "close.txt")
        with open(script, "w") as f:
            f.write("key x\n")
        args = [binary, "--headless", "--clock", CLOCK, "--script", script,
                "--com1", os.ttyname(slave), "--dial",
                "+1 212 5550100" if region else "001 212 5550100"]
        if region:
            args += ["--region", region]
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run(args, cwd=folder, check=True, stdout=subprocess.DEVNULL)
            times.append((time.perf_counter() - start) * 1e3)
            if select.select([master], [], [], 1)[0]:
                os.read(master, 4096)
        return statistics.median(times)
    finally:
        os.close(slave)
        os.close(master)
        shutil.rmtree(folder)


def named_book(folder, entries):
    """A phone book of numbered entries with mixed-case last names of one to twelve letters,
    so that a sort has work to do."""
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    rnd = random.Random(1234)
    with open(os.path.join(folder, "VEDIROZ.DAT"), "wb") as f:
        for i in range(entries):
            name = "".join(rnd.choice(letters) for _ in range(rnd.randint(1, 12)))
            record = ("First%d" % (i + 1)).ljust(20) + name.ljust(20) + \
                ("%d Main Street" % i).ljust(60) + "Springfield".ljust(60) + \
                ("555-%04d" % (i % 10000)).ljust(14)
            f.write(record.encode().ljust(RECORD, b" "))


def memory_figures(binary, entries, runs):
    """Median peak resident sizes in MiB: headless start to the main screen and out on one
    entry and on `entries`, a Sort on Last Name of `entries`, and the import of `entries`
    CSV entries into no phone book; and the phone book's size."""
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    try:
        headless = [binary, "--headless", "--clock", CLOCK, "--script"]
        for name, text in (("empty.txt", ""), ("sort.txt", "key s\nkey Down\nkey Enter\n")):
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        named_book(folder, entries)
        book_bytes = os.path.getsize(os.path.join(folder, "VEDIROZ.DAT"))
        subprocess.run([binary, "--export", "all.csv"], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        figures = {"one": [], "full": [], "sort": [], "import": []}
        # The four measures take turns, so that a busy moment of the machine falls on all.
        for _ in range(runs):
            named_book(folder, 1)
            figures["one"].append(peak_mib(headless + ["empty.txt"], folder))
            named_book(folder, entries)
            figures["full"].append(peak_mib(headless + ["empty.txt"], folder))
            figures["sort"].append(peak_mib(headless + ["sort.txt"], folder))
            os.remove(os.path.join(folder, "VEDIROZ.DAT"))
            figures["import"].append(peak_mib([binary, "--import", "all.csv"], folder))
            if os.path.getsize(os.path.join(folder, "VEDIROZ.DAT")) != book_bytes:
                raise SystemExit("the import did not give back the phone book")
        medians = {k: statistics.median(v) for k, v in figures.items()}
        return medians, book_bytes / (1024.0 * 1024.0)
    finally:
        shutil.rmtree(folder)


def spawn_ms(commands, runs):
    """Median wall time in ms of each command (argv list) run as a process, the commands
    taking turns; their output goes to /dev/null. posix_spawn keeps the cost of starting
    them from this Python small next to a small tool's."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    times = [[] for _ in commands]
    try:
        for _ in range(runs):
            for argv, found in zip(commands, times):
                start = time.perf_counter()
                pid = os.posix_spawn(argv[0], argv, os.environ,
                                     file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1),
                                                   (os.POSIX_SPAWN_DUP2, devnull, 2)])
                _, status = os.waitpid(pid, 0)
                found.append((time.perf_counter() - start) * 1e3)
                if status != 0:
                    raise SystemExit("%s ended with status %d" % (" ".join(argv), status))
    finally:
        os.close(devnull)
    return [statistics.median(t) for t in times]


def testkit_phone_book(folder, entries):
    """The phone book of the in-process benchmarks (testing::WritePhoneBook in
    tests/test_support.cpp), so that a whole process and the in-process figure export the
    same bytes."""
    with open(os.path.join(folder, "VEDIROZ.DAT"), "wb") as f:
        for n in range(1, entries + 1):
            fields = ["First%d" % n, "Last%d" % n, "%d Main Street" % n, "Suite %d" % n,
                      "City%d" % n, "State%d" % n, "Z%d" % n, "555-%d" % n, "Country%d" % n,
                      "Comment for entry %d" % n]
            f.write(layout_record(fields))


def export_whole_process(binary, entries, runs):
    """Median ms of --export - (CSV to /dev/null) of `entries` entries as a process."""
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    try:
        testkit_phone_book(folder, entries)
        return spawn_ms([[binary, "--dir", folder, "--export", "-"]], runs)[0]
    finally:
        shutil.rmtree(folder)


def terminal_output_figures(binary, samples, seconds):
    """Bytes and latency of the terminal backend, read from the pty's master side."""
    folder = tempfile.mkdtemp(prefix="bluefern-bench-")
    phone_book(folder, 1)
    pid, master = terminal_figures.start_in_terminal(binary, folder)

    def read_for(timeout, until=None):
        return terminal_figures.read_terminal(master, timeout, until)

    def quiet():
        # Until nothing comes for 0.3 s, or 2 s at most: the field editor's cursor blinks.
        got = b""
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            chunk = read_for(0.3)
            if not chunk:
                break
            got += chunk
        return got

    try:
        screen = read_for(10, lambda b: b"(bottom of file)" in b) + quiet()
        full = len(screen)
        idle = len(read_for(seconds)) / seconds
        # A key that moves the bar sends the cells of the two entries' rows, and the clock's
        # when its second turns meanwhile.
        moves = []
        for key in (b"\x1bOB", b"\x1bOA") * 5:  # Down, Up (keypad mode)
            os.write(master, key)
            moves.append(len(quiet()))
        os.write(master, b"\x1bOA")  # Up (keypad mode), then Change: the field editor
        quiet()
        os.write(master, b"c")
        quiet()
        latencies = []
        for _ in range(samples):
            os.write(master, b"\x19")  # Ctrl+Y clears the field
            read_for(0.3)
            start = time.perf_counter()
            os.write(master, b"Z")
            read_for(5, lambda b: b"Z" in b)
            latencies.append((time.perf_counter() - start) * 1e3)
        terminal_figures.end_in_terminal(pid, master)
        return (full, idle, statistics.median(moves), max(moves), statistics.median(latencies),
                max(latencies))
    finally:
        os.close(master)
        shutil.rmtree(folder)


def terminal_peak_memory(binary, entries, runs):
    """Median VmHWM in MiB of --terminal with one entry and with `entries`, taking turns, once
    the main screen is out."""
    figures = {1: [], entries: []}
    for _ in range(runs):
        for n in figures:
            folder = tempfile.mkdtemp(prefix="bluefern-bench-")
            phone_book(folder, n)
            pid, master = terminal_figures.start_in_terminal(binary, folder)
            try:
                terminal_figures.read_terminal(master, 10, lambda b: b"(bottom of file)" in b)
                terminal_figures.read_terminal(master, 0.5)
                figures[n].append(window_figures.peak_resident_mib(pid))
                terminal_figures.end_in_terminal(pid, master)
            finally:
                os.close(master)
                shutil.rmtree(folder)
    return statistics.median(figures[1]), statistics.median(figures[entries])


def fmt(value, unit):
    if value is None:
        return "-"
    if unit == "B":
        return "%d B" % round(value)
    if unit == "ms" and value < 1e-3:
        return "%.0f ns" % (value * 1e6)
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
    parser.add_argument("--terminal-only", action="store_true",
                        help="only the terminal's rows (the cells in-process and the rows "
                        "marked terminal), put in place of those rows in the results file")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    bench = os.path.join(build, "bin", "bluefern_bench")
    binary = os.path.join(build, "bluefern")
    reps, runs, samples, seconds = (3, 5, 5, 0.5) if args.quick else (7, 21, 30, 2.0)

    rows = []  # (measure, figure, peer measure, peer figure, unit)
    if args.terminal_only:
        inproc = gbench(bench, "TerminalCells", reps)
        rows.append(("The main screen as terminal cells, whole", inproc["TerminalCellsWhole"],
                     "one cell row", inproc["TerminalCellsOneRow"], "ms"))
        terminal_rows(binary, rows, samples, seconds, args.quick)
        write_results(rows, args.out, reps, runs, samples, seconds, only_these=True)
        return
    inproc = gbench(bench, "StartUp|FullRepaint|OneRowMove|TerminalCells", reps)
    disk_dir = os.environ.get("TMPDIR", "/var/tmp")
    disk = gbench(bench, "BM_InsertBlankAtFirst|BM_EraseFirst|BM_Identities", reps,
                  {"TMPDIR": disk_dir})
    shm = gbench(bench, "BM_InsertBlankAtFirst|BM_EraseFirst|BM_Identities", reps,
                 {"TMPDIR": "/dev/shm"}) \
        if os.path.isdir("/dev/shm") else {}
    for n, label in ((1, "1 entry"), (32767, "32 767 entries")):
        rows.append(("Start-up to the main screen and out, %s, whole process" % label,
                     whole_process_startup(binary, n, runs),
                     "in-process", inproc["StartUp/%d" % n], "ms"))
    rows.append(("Full repaint of the main screen", inproc["FullRepaint"],
                 "one-row move", inproc["OneRowMove"], "ms"))
    rows.append(("The main screen as terminal cells, whole", inproc["TerminalCellsWhole"],
                 "one cell row", inproc["TerminalCellsOneRow"], "ms"))
    for name, label in (("BM_InsertBlankAtFirst", "Insert at row 1"),
                        ("BM_EraseFirst", "Erase of entry 1")):
        rows.append(("%s, 32 767 entries, with fsync (%s)" % (label, disk_dir), disk[name],
                     "on tmpfs (no fsync cost)", shm.get(name), "ms"))
    for arg, label in ((0, "read and checked against every record, at a change's first look"),
                       (1, "written (both tables), at every change")):
        name = "BM_Identities/%d" % arg
        rows.append(("Identities of 32 767 entries (VEDIROZ.IDS), %s, with fsync (%s)"
                     % (label, disk_dir), disk[name], "on tmpfs", shm.get(name), "ms"))
    sort = gbench_medians(bench, "BM_SortVersusGnuSortAndWrite", reps)
    for n, label in ((1000, "1 000"), (10000, "10 000"), (32767, "32 767")):
        for order, kind in ((0, "random"), (1, "reversed"), (2, "sorted")):
            b = sort["BM_SortVersusGnuSortAndWrite/entries:%d/order:%d/manual_time" % (n, order)]
            rows.append(("Sort on Last Name, %s entries, %s keys" % (label, kind),
                         b["real_time_ms"],
                         "GNU sort -f -s, same keys (%s) + one durable write, same size (%s)"
                         % (fmt(b["gnu_sort_ms"], "ms"), fmt(b["write_ms"], "ms")),
                         b["peer_ms"], "ms"))
    query = gbench_medians(bench, "BM_Query", reps)
    base = query["BM_QueryOpenedAndLeft"]["real_time_ms"]
    for name, label in (("BM_QueryScanWithNoMatch", "no match"),
                        ("BM_QueryPrintEveryEntry", "every entry to the printed list in a file")):
        b = query[name]
        rows.append(("Query of 32 767 entries, %s (run less opening and leaving, %s)"
                     % (label, fmt(base, "ms")), b["real_time_ms"] - base,
                     "grep -i -c, same entries as lines", b["grep_ms"], "ms"))
    exchange = gbench_medians(bench, "BM_ImportHundredIntoFullBook|BM_Export|BM_ImportFoldedCard|"
                              "BM_ImportVdir|BM_ImportNumbers|BM_SyncVdir", reps,
                              {"TMPDIR": disk_dir})
    # Runs of a fixed iteration count are named "NAME/iterations:N"; they go by NAME here.
    exchange = {name.split("/iterations:")[0]: b["real_time_ms"] for name, b in exchange.items()}
    rows.append(("Import of 32 767 CSV entries whose numbers are too long for Phone, each read "
                 "and shortened (from DE)", exchange["BM_ImportNumbers/1"],
                 "numbers that fit, none read", exchange["BM_ImportNumbers/0"],
                 "ms"))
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
    beside_ms = exchange["BM_ExportVdirBesideOtherCards"]
    rows.append(("Export of 32 767 entries into a vdir of 32 767 other programs' cards that "
                 "hold them, never synced, each paired by content, nothing written, %.0f cards "
                 "a second" % (32767 / beside_ms * 1e3), beside_ms,
                 "import of that vdir", exchange["BM_ImportVdir/0"], "ms"))
    for arg, label in ((0, "nothing changed"),
                       (1, "1 % changed (164 entries here, 164 cards there)")):
        sync_ms = exchange["BM_SyncVdir/%d" % arg]
        rows.append(("--sync of 32 767 entries with a vdir of their 32 767 cards (%s), %s, "
                     "%.0f cards a second" % (disk_dir, label, 32767 / sync_ms * 1e3), sync_ms,
                     "import of a vdir of 32 767 files into an empty phone book",
                     exchange["BM_ImportVdir/0"], "ms"))
    vdir_ms = exchange["BM_ImportVdir/0"]
    rows.append(("Import of a vdir of 32 767 files into an empty phone book, %.0f files a second"
                 % (32767 / vdir_ms * 1e3), vdir_ms,
                 "one vCard file of them", exchange["BM_ImportVdir/1"], "ms"))
    dial = gbench(bench, "BM_DialDigits", reps)
    rows.append(("Digits to dial for a number of another country, from DE (in-process)",
                 dial["BM_DialDigits/1"], "no region, dialed as written", dial["BM_DialDigits/0"],
                 "ms"))
    rows.append(("Digits to dial for a national number with an extension, from US (in-process)",
                 dial["BM_DialDigits/2"], "dial modifiers, as written, from US",
                 dial["BM_DialDigits/3"], "ms"))
    rows.append(("--dial of +1 212 5550100, --region DE, whole process",
                 whole_process_dial(binary, "DE", runs), "no region, 001 212 5550100 as written",
                 whole_process_dial(binary, None, runs), "ms"))
    true_ms, version_ms = spawn_ms([["/bin/true"], [binary, "--version"]], 10 * runs)
    rows.append(("--version, whole process", version_ms, "/bin/true", true_ms, "ms"))
    rows.append(("Export of 32 767 entries, CSV to standard output, whole process",
                 export_whole_process(binary, 32767, runs), "in-process (the export alone)",
                 exchange["BM_Export/0"], "ms"))
    memory, book_mib = memory_figures(binary, 32767, runs)
    ceiling = 2 * book_mib + memory["one"]
    ceiling_label = "2 × phone book (%s) + libraries (headless, 1 entry: %s)" % (
        fmt(book_mib, "MiB"), fmt(memory["one"], "MiB"))
    for key, label in (("full", "headless, 32 767 entries, start to the main screen and out"),
                       ("sort", "headless Sort on Last Name of 32 767 entries"),
                       ("import", "import of 32 767 CSV entries")):
        rows.append(("Peak resident size, %s" % label, memory[key], ceiling_label, ceiling,
                     "MiB"))
    if shutil.which("Xvfb") and shutil.which("xdotool"):
        idle = window_figures.idle_figures(binary, seconds)
        for what, figure, loop, _, _ in idle:
            rows.append(("CPU while idle, %s (SDL, Xvfb)" % what, figure,
                         "command loop, same program, in turns", loop, "%"))
        what, _, _, server, server_loop = idle[0]
        rows.append(("CPU of the X server (Xvfb) while the %s waits" % what, server,
                     "while the command loop waits", server_loop, "%"))
        latency, worst = window_figures.key_to_screen(binary, samples)
        rows.append(("Key to screen, field editor (SDL, Xvfb), median", latency,
                     "worst of %d" % samples, worst, "ms"))
        one, full, book_mib = window_figures.peak_memory(binary, 32767, 3 if args.quick else 5)
        rows.append(("Peak resident size, window (SDL, Xvfb), 32 767 entries, main screen",
                     full, "2 × phone book (%s) + libraries (window, 1 entry: %s)"
                     % (fmt(book_mib, "MiB"), fmt(one, "MiB")), 2 * book_mib + one, "MiB"))
    else:
        print("Xvfb or xdotool missing: no window figures", file=sys.stderr)
    terminal_rows(binary, rows, samples, seconds, args.quick)
    write_results(rows, args.out, reps, runs, samples, seconds)


def terminal_rows(binary, rows, samples, seconds, quick):
    """The rows of the terminal backend (their measures say "terminal")."""
    full, idle, move, worst_move, key, worst_key = terminal_output_figures(binary, samples,
                                                                           seconds)
    rows.append(("Bytes sent for the whole main screen (terminal)", full,
                 "per second while waiting (the clock)", idle, "B"))
    rows.append(("Bytes sent for a key that moves the bar (terminal), median of 10", move,
                 "most of the 10", worst_move, "B"))
    if terminal_figures.pyte:
        for what, figure, loop in terminal_figures.idle_figures(binary, seconds):
            rows.append(("CPU while idle, %s (terminal, pty)" % what, figure,
                         "command loop, same program, in turns", loop, "%"))
    else:
        print("pyte missing (python3-pyte, for Debian's python3): no idle figures for the "
              "terminal", file=sys.stderr)
    rows.append(("Key to screen, field editor (terminal, pty), median", key,
                 "worst of %d" % samples, worst_key, "ms"))
    (watch, worst_watch), (box, worst_box), listening, off = incoming_figures.figures(
        binary, 32767, samples, seconds)
    rows.append(("Modem's NMBR line to the --watch line, 32 767 entries, the caller last, median",
                 watch, "worst of %d" % samples, worst_watch, "ms"))
    rows.append(("Modem's NMBR line to the incoming-call box (terminal, pty), 32 767 entries, "
                 "median", box, "worst of %d" % samples, worst_box, "ms"))
    rows.append(("CPU while idle, main screen listening for calls (terminal, pty)", listening,
                 "caller ID off, same screen", off, "%"))
    one, full = terminal_peak_memory(binary, 32767, 3 if quick else 5)
    book_mib = RECORD * 32767 / 1048576.0
    rows.append(("Peak resident size, terminal (pty), 32 767 entries, main screen", full,
                 "2 × phone book (%s) + libraries (terminal, 1 entry: %s)"
                 % (fmt(book_mib, "MiB"), fmt(one, "MiB")), 2 * book_mib + one, "MiB"))


def write_results(rows, out, reps, runs, samples, seconds, only_these=False):
    """The table, printed and written to out; with only_these, the rows of the same measures
    in out are replaced and the others kept."""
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
        "Medians of %d repetitions (in-process), %d runs (whole process, peak resident "
        "sizes), %d key presses; CPU over 3 turns of %.1f s, each beside one of the command "
        "loop. Each figure's peer or baseline is measured in the same run (Sort: in the same "
        "iteration, taking turns at going first)." % (reps, runs, samples, seconds), ""] + lines) + "\n"
    if only_these:
        with open(out) as f:
            kept = f.read().split("\n")
        figures = {line.split(" | ")[0]: line for line in lines[2:]}
        note = "The terminal's rows (--terminal-only): run %s." % info["date"]
        if any(line.startswith("The terminal's rows") for line in kept):
            at = next(i for i, line in enumerate(kept) if line.startswith("The terminal's rows"))
            del kept[at:at + 2]  # the note and the blank line put after it
        kept.insert(kept.index("| Measure | Figure | Peer | Peer figure | Ratio |"), note)
        kept.insert(kept.index(note) + 1, "")
        text = "\n".join(figures.get(line.split(" | ")[0], line) for line in kept)
        if not text.endswith("\n"):
            text += "\n"
        missing = [line for measure, line in figures.items() if measure not in
                   {k.split(" | ")[0] for k in kept}]
        if missing:
            at = text.rindex("| Peak resident size, terminal")
            text = text[:at] + "\n".join(missing) + "\n" + text[at:]
    print(text)
    with open(out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
