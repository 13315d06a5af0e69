#!/usr/bin/env python3
"""bluefern --watch with Debian's iaxmodem as the modem: the test places calls to iaxmodem from
127.0.0.1 with IAX2 NEW frames carrying the calling number and name, as a phone network would
ring a line, and iaxmodem reports DATE, TIME, NAME, NMBR and RING on its pty as a hardware
modem does. The entry's name is printed and logged; a blocked caller is answered and hung up,
which the IAX2 side sees; a caller of the phone book listed in BLOCKED.TXT still rings; and
the main screen in a terminal shows the caller's box with the entry's name.
Exit 77 (skipped) when iaxmodem is not installed."""
import fcntl
import inspect
import os
import pty
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_layout import record  # noqa: E402

IAXMODEM = shutil.which("iaxmodem") or ("/usr/bin/iaxmodem" if os.path.exists("/usr/bin/iaxmodem") else None)
if not IAXMODEM:
    print("iaxmodem is not installed (make deps installs it)")
    sys.exit(77)

failures = []


def check(ok, what):
    if not ok:
        line = inspect.currentframe().f_back.f_lineno
        failures.append(f"iaxmodem_check.py line {line}: {what}")
    return ok


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, limit=15.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.02)
    return predicate()


def text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


# IAX2 (RFC 5456): full frames, information elements, the few frame types a call needs.
FRAME_VOICE, FRAME_CONTROL, FRAME_IAX = 2, 4, 6
IAX_NEW, IAX_HANGUP, IAX_ACK, IAX_ACCEPT, IAX_REJECT = 1, 5, 4, 7, 6
CONTROL_ANSWER = 4
IE_CALLED_NUMBER, IE_CALLING_NUMBER, IE_CALLING_NAME = 1, 2, 4
IE_CAPABILITY, IE_FORMAT, IE_VERSION = 8, 9, 11
FORMAT_SLINEAR = 0x40


def ie(kind, data):
    return struct.pack("BB", kind, len(data)) + data


class IaxCall:
    """One call placed to iaxmodem: NEW, then every full frame that comes back is
    acknowledged and noted, so that the test can see the call answered and hung up."""

    def __init__(self, port, number, name, source_call):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(0.05)
        self.peer = ("127.0.0.1", port)
        self.source = source_call
        self.dest = 0
        self.oseq = 0
        self.iseq = 0
        self.start = time.monotonic()
        self.seen = []  # (frame type, subclass) of every full frame iaxmodem sent
        self.tries = 1
        ies = (ie(IE_VERSION, struct.pack(">H", 2)) + ie(IE_CALLED_NUMBER, b"s") +
               ie(IE_CALLING_NUMBER, number.encode()) + ie(IE_CALLING_NAME, name.encode()) +
               ie(IE_FORMAT, struct.pack(">I", FORMAT_SLINEAR)) +
               ie(IE_CAPABILITY, struct.pack(">I", FORMAT_SLINEAR)))
        self.new = ies
        self.send(FRAME_IAX, IAX_NEW, ies)

    def timestamp(self):
        return int((time.monotonic() - self.start) * 1000) & 0xFFFFFFFF

    def send(self, frame_type, subclass, payload=b"", ts=None, ack=False):
        header = struct.pack(">HHIBBBB", 0x8000 | self.source, self.dest,
                             self.timestamp() if ts is None else ts, self.oseq, self.iseq,
                             frame_type, subclass)
        self.sock.sendto(header + payload, self.peer)
        if not ack:
            self.oseq = (self.oseq + 1) & 0xFF

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                data, _ = self.sock.recvfrom(4096)
            except socket.timeout:
                # NEW is sent again until it is taken, as IAX2 retransmits unacknowledged frames.
                if not self.seen and time.monotonic() - self.start > self.tries:
                    self.tries += 1
                    self.oseq = 0
                    self.send(FRAME_IAX, IAX_NEW, self.new)
                continue
            if len(data) < 12 or not data[0] & 0x80:
                continue  # a mini frame: audio
            source, _dest, ts, _oseq, _iseq, ftype, sub = struct.unpack(">HHIBBBB", data[:12])
            self.dest = source & 0x7FFF
            if ftype == FRAME_IAX and sub == IAX_ACK:
                continue
            self.iseq = (self.iseq + 1) & 0xFF
            self.seen.append((ftype, sub))
            self.send(FRAME_IAX, IAX_ACK, ts=ts, ack=True)

    def rejected(self):
        return (FRAME_IAX, IAX_REJECT) in self.seen

    def hang_up(self):
        self.send(FRAME_IAX, IAX_HANGUP)
        self.pump(0.3)
        self.sock.close()


def place_call(port, number, name, source_call):
    """A call placed again until iaxmodem takes it: it says busy for a few seconds after the
    modem's reset (ATZ), as a line does while the modem is off hook."""
    end = time.monotonic() + 20.0
    while True:
        call = IaxCall(port, number, name, source_call)
        call.pump(0.5)
        if not call.rejected() or time.monotonic() > end:
            return call
        call.sock.close()
        source_call += 100
        time.sleep(0.5)


def read_terminal_until(master, wants, limit, call):
    """What the program writes to its terminal until it holds every byte string of wants, the
    call's frames answered meanwhile."""
    got = b""
    end = time.monotonic() + limit
    while time.monotonic() < end and not all(w in got for w in wants):
        call.pump(0.02) if call else time.sleep(0.02)
        while select.select([master], [], [], 0)[0]:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                return got
            if not chunk:
                return got
            got += chunk
    return got


def box_in_terminal(binary, book, device, port):
    """The main screen in a terminal (a pseudo-terminal of 80 x 30) shows the call's box with
    the entry's name."""
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    pid, master = pty.fork()
    if pid == 0:
        os.execve(binary, [binary, "--terminal", "--dir", book, "--region", "US", "--com1",
                           device], env)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 80, 0, 0))
    os.kill(pid, signal.SIGWINCH)
    call = None
    try:
        shown = read_terminal_until(master, [b"Dialer"], 15.0, None)
        if not check(b"Dialer" in shown, "the terminal shows no main screen"):
            return
        call = place_call(port, "7035550142", "HOPPER G", 40)
        got = read_terminal_until(master, [b"Incoming call", b"Grace Hopper"], 20.0, call)
        check(b"Incoming call" in got and b"Grace Hopper" in got,
              "no box with the entry's name in the terminal: %r" % got[-400:])
    finally:
        if call:
            call.hang_up()
        os.write(master, b"\x1b")
        time.sleep(0.3)
        os.write(master, b"\x1b")
        time.sleep(0.3)
        os.write(master, b"\x1b")
        _, status = os.waitpid(pid, 0)
        check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0,
              "the terminal program ended with %r" % status)
        os.close(master)


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR", "/tmp")) as work:
        book = os.path.join(work, "book")
        os.mkdir(book)
        with open(os.path.join(book, "VEDIROZ.DAT"), "wb") as f:
            f.write(record(["Grace", "Hopper", "", "", "", "", "", "(703) 555-0142", "USA", ""]))
            f.write(record(["Hedy", "Lamarr", "", "", "", "", "", "+1 213 5550177", "USA", ""]))
        with open(os.path.join(book, "BLOCKED.TXT"), "w") as f:
            f.write("# robocallers\n804-555-0100\n7035550142\n")
        # iaxmodem is a fax modem: its ATA answers with no end and takes no byte meanwhile, so
        # the line is taken off hook (ATH1) to answer a blocked call, as VMODEM.CFG allows.
        with open(os.path.join(book, "VMODEM.CFG"), "w") as f:
            f.write("CallerId = on\nBlockAnswer = ATH1\n")
        port = free_udp_port()
        device = os.path.join(work, "ttyIAX")
        config = os.path.join(work, "modem")
        with open(config, "w") as f:
            f.write(f"device {device}\nowner {os.getuid()}:{os.getgid()}\nmode 600\n"
                    f"port {port}\nrefresh 0\nserver 127.0.0.1\npeername bluefern\n"
                    f"secret unused\ncidname Bluefern test\ncidnumber 5550000\ncodec slinear\n")
        # iaxmodem takes the name of a file in /etc/iaxmodem; the test's own is reached from there.
        modem_log = open(os.path.join(work, "iaxmodem.log"), "w")
        iaxmodem = subprocess.Popen([IAXMODEM, "../.." + config], stdout=modem_log,
                                    stderr=subprocess.STDOUT, cwd=work)
        watch = None
        try:
            if not check(wait_for(lambda: os.path.exists(device)), "iaxmodem made no device"):
                return
            out_path = os.path.join(work, "watch-out.txt")
            err_path = os.path.join(work, "watch-err.txt")
            with open(out_path, "w") as out, open(err_path, "w") as err:
                watch = subprocess.Popen([binary, "--dir", book, "--region", "US", "--com1",
                                          device, "--watch"], stdout=out, stderr=err)
            if not check(wait_for(lambda: "listening for calls" in text(err_path)),
                         "--watch did not start: " + text(err_path)):
                return

            # A caller of the phone book, listed in BLOCKED.TXT all the same: it rings.
            call = place_call(port, "7035550142", "HOPPER G", 1)
            check(wait_for(lambda: (call.pump(0.05), "Grace Hopper" in text(out_path))[1]),
                  "no line for the caller of the phone book: %r " % call.seen + text(out_path) + text(err_path))
            check("  (703) 555-0142  Grace Hopper  rang\n" in text(out_path), text(out_path))
            call.pump(0.5)
            check((FRAME_CONTROL, CONTROL_ANSWER) not in call.seen,
                  "the phone book's caller was answered: %r" % call.seen)
            call.hang_up()

            # A blocked caller: answered and hung up, as the IAX2 side sees it.
            wait_for(lambda: False, 1.0)  # the modem back on hook after the caller hung up
            call = place_call(port, "8045550100", "ROBO CALLER", 2)
            check(wait_for(lambda: (call.pump(0.05), (FRAME_IAX, IAX_HANGUP) in call.seen)[1],
                           20.0),
                  "the blocked call was not hung up: %r\n%s" % (call.seen, text(err_path)))
            check((FRAME_CONTROL, CONTROL_ANSWER) in call.seen,
                  "the blocked call was not answered: %r" % call.seen)
            check(wait_for(lambda: "blocked (804-555-0100)" in text(out_path)), text(out_path))
            call.sock.close()

            log = text(os.path.join(book, "CALLS.LOG")).splitlines()
            check(len(log) == 2, "CALLS.LOG: %r" % log)
            if len(log) == 2:
                check(log[0].split("\t")[1:5] == ["7035550142", "HOPPER G", "Grace Hopper",
                                                   "rang"], log[0])
                check(log[1].split("\t")[1:5] == ["8045550100", "ROBO CALLER", "",
                                                   "blocked (804-555-0100)"], log[1])
            watch.send_signal(signal.SIGTERM)
            check(watch.wait(timeout=15) == 0, "--watch did not end with 0: " + text(err_path))
            watch = None
            box_in_terminal(binary, book, device, port)
        finally:
            if watch:
                watch.kill()
                watch.wait()
            iaxmodem.terminate()
            try:
                iaxmodem.wait(timeout=10)
            except subprocess.TimeoutExpired:
                iaxmodem.kill()
                iaxmodem.wait()
            modem_log.close()
            if failures:
                lines = text(os.path.join(work, "iaxmodem.log")).splitlines()
                print("\n".join(l for l in lines if "skew" not in l)[-4000:])
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
