"""Incoming calls at 32 767 entries: from the modem's NMBR line to the line of --watch and to
the incoming-call box on the screen (the terminal backend on a pseudo-terminal, whose output
is read until the box's title comes), and the CPU the main screen takes while it listens,
beside the same screen with caller ID off. The caller is the book's last entry, so every
entry is looked at. The modem is a pseudo-terminal that answers OK to every command."""

import os
import select
import statistics
import subprocess
import tempfile
import threading
import time

import terminal_figures
import window_figures

CALLER = "(703) 555-0142"
REPORT = b"RING\r\n\r\nDATE=1231\r\nTIME=2143\r\nNMBR=7035550142\r\nNAME=HOPPER G\r\n\r\nRING\r\n"


class AnsweringModem:
    def __init__(self):
        self.master, self.slave = os.openpty()
        self.device = os.ttyname(self.slave)
        self.stop = threading.Event()
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.answer)
        self.thread.start()

    def answer(self):
        line = b""
        while not self.stop.is_set():
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if not ready:
                continue
            for byte in os.read(self.master, 4096):
                if byte != 13:
                    line += bytes([byte])
                    continue
                with self.lock:
                    os.write(self.master, b"\r\nOK\r\n")
                line = b""

    def report(self):
        with self.lock:
            os.write(self.master, REPORT)

    def close(self):
        self.stop.set()
        self.thread.join()
        os.close(self.master)
        os.close(self.slave)


def phone_book(folder, entries):
    from record_layout import record
    with open(os.path.join(folder, "VEDIROZ.DAT"), "wb") as f:
        for n in range(1, entries):
            f.write(record(["F%d" % n, "L%d" % n, "", "", "", "", "", "555-%04d" % (n % 10000),
                            "USA", ""]))
        f.write(record(["Grace", "Hopper", "", "", "", "", "", CALLER, "USA", ""]))
    with open(os.path.join(folder, "VMODEM.CFG"), "w") as f:
        f.write("CallerId = on\n")


def watch_ms(binary, folder, modem, runs):
    """Milliseconds from the report to the --watch line, each call."""
    proc = subprocess.Popen([binary, "--region", "US", "--com1", modem.device, "--watch"],
                            cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        proc.stderr.readline()  # listening for calls on ...
        times = []
        for _ in range(runs):
            start = time.monotonic()
            modem.report()
            line = proc.stdout.readline()
            times.append(1000 * (time.monotonic() - start))
            if b"Grace Hopper" not in line:
                raise RuntimeError("--watch printed %r" % line)
        return times
    finally:
        proc.terminate()
        proc.wait()


def box_ms_and_idle(binary, folder, modem, runs, seconds):
    """Milliseconds from the report to the box's title on the terminal, each call, and the CPU
    percentage of the main screen while it listens."""
    pid, master = terminal_figures.start_in_terminal(binary, folder, "--region", "US", "--com1",
                                                     modem.device)
    try:
        terminal_figures.read_terminal(master, 10, lambda got: b"Dialer" in got)
        terminal_figures.read_terminal(master, 0.5)
        times = []
        for _ in range(runs):
            start = time.monotonic()
            modem.report()
            got = terminal_figures.read_terminal(master, 10, lambda got: b"Incoming call" in got)
            times.append(1000 * (time.monotonic() - start))
            if b"Incoming call" not in got:
                raise RuntimeError("the box did not show")
            os.write(master, b"\x1b")  # closed, back to the main screen
            terminal_figures.read_terminal(master, 0.5)
        before, start = window_figures.cpu_seconds(pid), time.monotonic()
        terminal_figures.read_terminal(master, seconds)
        idle = 100.0 * (window_figures.cpu_seconds(pid) - before) / (time.monotonic() - start)
        return times, idle
    finally:
        terminal_figures.end_in_terminal(pid, master)
        os.close(master)


def figures(binary, entries, runs, seconds):
    """(watch ms median, worst), (box ms median, worst), idle CPU % listening, idle CPU % off."""
    folder = tempfile.mkdtemp(prefix="bluefern-calls-")
    modem = AnsweringModem()
    try:
        phone_book(folder, entries)
        watch = watch_ms(binary, folder, modem, runs)
        box, idle_on = box_ms_and_idle(binary, folder, modem, runs, seconds)
        with open(os.path.join(folder, "VMODEM.CFG"), "w") as f:
            f.write("CallerId = off\n")
        _, idle_off = box_ms_and_idle(binary, folder, modem, 0, seconds)
        return ((statistics.median(watch), max(watch)), (statistics.median(box), max(box)),
                idle_on, idle_off)
    finally:
        modem.close()
        subprocess.run(["rm", "-rf", folder])


if __name__ == "__main__":
    import sys
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
    print(figures(sys.argv[1], 32767, 10, 10))
