#!/usr/bin/env python3
"""Make bluefern's pictures from its own screen with the headless driver.

Two kinds:

  icon         assets/icon.txt is run headless; the PPM screenshot it takes is
               cropped (ICON_CROP) and scaled down 2:1 to assets/bluefern.png.
  screenshots  every doc/screenshots/NAME.txt is run headless; the NAME.png it
               takes is copied to doc/screenshots/NAME.png. For the scripts named in
               TERMINAL_PICTURES the screen as the terminal shows it too: the .ans
               shot the script takes in place of its PNG as terminal-NAME.ans, and
               xterm on a private Xvfb display showing it as terminal-NAME.png
               (made and checked where xterm, Xvfb, xdotool and xwd are installed).
               Comment lines "# file NAME: TEXT" write a file beside the phone book
               for the run, and "# modem reports: TEXT" has the modem answer OK to
               every command and report TEXT once caller ID is switched on. A script that takes
               no shot but prints (to LPT1.TXT, the default printer) has the first
               page it printed put in README.md, as a text block between the lines
               <!-- printed NAME --> and <!-- end printed NAME -->: lines ended by
               CR LF become text lines, and NUL bytes (never-filled parts of a
               field, which a printer prints as nothing) are left out.

Every script runs in a fresh directory that first gets the sample phone book
made by doc/screenshots/sample-book.txt (typed into the program like a user
would), so the pictures show the same entries. Scripts name their shots
without a directory. The clock is fixed, so a run is the same every time, and
COM1 is a pseudo-terminal, so the modem's screens can be shown.

Standard library only. Usage:

  python3 tools/make_pictures.py BINARY icon [--check]
  python3 tools/make_pictures.py BINARY screenshots [--check]

With --check nothing is written; the exit status is 1 when a committed picture
differs (pixel by pixel) from what the program draws now.
"""

import argparse
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import tty
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLOCK = "2024-03-05 21:41:07"
SAMPLE_BOOK = os.path.join(ROOT, "doc", "screenshots", "sample-book.txt")
# The top of the button column (Esc, Up, Dn, PgUp, PgDn) with the list's edge: 128 x 128.
ICON_CROP = (488, 62, 128, 128)
ICON_SCRIPT = os.path.join(ROOT, "assets", "icon.txt")
ICON_FILE = os.path.join(ROOT, "assets", "bluefern.png")
README = os.path.join(ROOT, "README.md")
PAGE_LINES = 66
# Screens also pictured as the terminal shows them: doc/screenshots/terminal-NAME.ans holds the
# cells (`shot NAME.ans`), terminal-NAME.png xterm showing them on a private X display.
TERMINAL_PICTURES = ("main", "incoming-call")


def script_settings(script):
    """What a script's comment lines ask of its run: files written beside the phone book first
    ("# file NAME: TEXT") and what the modem reports once caller ID is switched on
    ("# modem reports: TEXT"), \\r and \\n written as such."""
    files, report = {}, None
    with open(script, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("# file ") and ": " in line:
                name, text = line[len("# file "):].split(": ", 1)
                files[name] = text.replace("\\n", "\n")
            elif line.startswith("# modem reports: "):
                report = line[len("# modem reports: "):].replace("\\r", "\r").replace("\\n", "\n")
    return files, report


def answer_modem(master, report, stop):
    """The modem's side: OK to every command line, and the report after the caller-ID one."""
    line, told = b"", False
    while not stop.is_set():
        ready, _, _ = select.select([master], [], [], 0.05)
        if not ready:
            continue
        try:
            data = os.read(master, 4096)
        except OSError:
            return
        for byte in data:
            if byte != 13:
                line += bytes([byte])
                continue
            answer = b"\r\nOK\r\n"
            if line == b"AT+VCID=1" and not told:
                told = True
                answer += report.encode()
            os.write(master, answer)
            line = b""


def run(binary, script, workdir):
    # A pseudo-terminal stands in for the modem, so that the dialing box can be shown; it
    # dials from the United States, whatever the locale of the machine drawing the pictures.
    files, report = script_settings(script)
    for name, text in files.items():
        with open(os.path.join(workdir, name), "w") as f:
            f.write(text)
    master, slave = os.openpty()
    stop = threading.Event()
    modem = None
    if report is not None:
        tty.setraw(slave)
        modem = threading.Thread(target=answer_modem, args=(master, report, stop))
        modem.start()
    try:
        subprocess.run([binary, "--headless", "--clock", CLOCK, "--script", script,
                        "--com1", os.ttyname(slave), "--region", "US"], cwd=workdir, check=True)
    finally:
        stop.set()
        if modem:
            modem.join()
        os.close(slave)
        os.close(master)


def fresh_directory(binary, top):
    work = tempfile.mkdtemp(dir=top)
    run(binary, SAMPLE_BOOK, work)
    return work


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    header = b"P6\n640 480\n255\n"
    if not data.startswith(header):
        raise SystemExit(path + ": not a 640x480 screenshot")
    return 640, 480, data[len(header):]


def png_chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))


def write_png(path, width, height, rgb):
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    data = (b"\x89PNG\r\n\x1a\n" +
            png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def png_pixels(path):
    """The pixels of a PNG as (width, height, RGB bytes): 8-bit RGB or palette, no interlace."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 3) or interlace:
                raise ValueError(path + ": only 8-bit RGB or palette PNGs are read")
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    step = 3 if colour == 2 else 1
    stride = width * step
    out, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        if kind > 4:
            raise ValueError("%s: row %d has filter type %d, which PNG does not define"
                             % (path, y, kind))
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        previous = line
    if colour == 3:
        out = b"".join(palette[3 * i:3 * i + 3] for i in out)
    return width, height, bytes(out)


def icon_pixels(binary, top):
    work = fresh_directory(binary, top)
    run(binary, ICON_SCRIPT, work)
    width, _, rgb = read_ppm(os.path.join(work, "icon.ppm"))
    x0, y0, size, _ = ICON_CROP
    half = size // 2
    out = bytearray()
    for y in range(half):
        for x in range(half):
            for channel in range(3):
                total = 0
                for dy in (0, 1):
                    for dx in (0, 1):
                        total += rgb[((y0 + 2 * y + dy) * width + x0 + 2 * x + dx) * 3 + channel]
                out.append((total + 2) // 4)
    return half, half, bytes(out)


def first_page(path):
    with open(path, "rb") as f:
        text = f.read().replace(b"\0", b"").decode("latin-1")
    lines = [line.rstrip() for line in text.split("\r\n")[:PAGE_LINES]]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def with_printed_page(readme, name, lines):
    """readme with the text block of printed page name replaced by lines."""
    begin, end = "<!-- printed %s -->\n" % name, "<!-- end printed %s -->" % name
    if begin not in readme or end not in readme:
        raise SystemExit("README.md has no place for the printed page " + name)
    head, rest = readme.split(begin, 1)
    tail = rest.split(end, 1)[1]
    return head + begin + "\n".join(["```"] + lines + ["```"]) + "\n" + end + tail


def terminal_cells(binary, top, name):
    """The .ans screenshot that the script NAME.txt takes as NAME.ans instead of NAME.png."""
    work = fresh_directory(binary, top)
    folder = os.path.dirname(SAMPLE_BOOK)
    with open(os.path.join(folder, name + ".txt")) as f:
        script = f.read().replace("shot %s.png" % name, "shot %s.ans" % name)
    path = os.path.join(work, name + "-cells.txt")
    with open(path, "w") as f:
        f.write(script)
    run(binary, path, work)
    with open(os.path.join(work, name + ".ans"), "rb") as f:
        return f.read()


def terminal_picture(cells, top):
    """xterm's window showing the cells, its cursor hidden: (width, height, RGB)."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import xterm_display
    work = tempfile.mkdtemp(dir=top)
    # Without the last line end, which would scroll a terminal of 30 lines.
    with open(os.path.join(work, "cells.ans"), "wb") as f:
        f.write(cells[:-2] if cells.endswith(b"\r\n") else cells)
    done = os.path.join(work, "done")
    command = "printf '\\033[?25l'; cat cells.ans; touch done; exec sleep 600"
    with xterm_display.Xterm(["sh", "-c", command], cwd=work) as xterm:
        return xterm.steady_picture(lambda picture: os.path.exists(done))


def terminal_pictures(binary, top, check, stale):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import xterm_display
    missing = xterm_display.missing_tools()
    folder = os.path.dirname(SAMPLE_BOOK)
    for name in TERMINAL_PICTURES:
        cells = terminal_cells(binary, top, name)
        cells_file = os.path.join(folder, "terminal-%s.ans" % name)
        picture_file = os.path.join(folder, "terminal-%s.png" % name)
        if check:
            try:
                with open(cells_file, "rb") as f:
                    if f.read() != cells:
                        stale.append((cells_file, "differs from what the program shows now"))
                        continue
            except OSError as error:
                stale.append((cells_file, "cannot be read (%s)" % error))
                continue
        else:
            with open(cells_file, "wb") as f:
                f.write(cells)
        if missing:
            print("terminal-%s.png: not %s, as %s is not installed" %
                  (name, "checked" if check else "made", ", ".join(missing)), file=sys.stderr)
            continue
        picture = terminal_picture(cells, top)
        if check:
            why = difference(picture_file, picture)
            if why:
                stale.append((picture_file, why))
        else:
            write_png(picture_file, *picture)


def difference(path, picture):
    """Why the committed picture at path is not picture, or None when it is."""
    try:
        return None if png_pixels(path) == picture else "differs from what the program draws now"
    except (OSError, ValueError) as error:
        return "cannot be read (%s)" % error


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("kind", choices=["icon", "screenshots"])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    stale = []
    top = tempfile.mkdtemp(prefix="bluefern-pictures-")
    try:
        if args.kind == "icon":
            picture = icon_pixels(binary, top)
            if args.check:
                why = difference(ICON_FILE, picture)
                if why:
                    stale.append((ICON_FILE, why))
            else:
                write_png(ICON_FILE, *picture)
        else:
            folder = os.path.dirname(SAMPLE_BOOK)
            for name in sorted(os.listdir(folder)):
                script = os.path.join(folder, name)
                if not name.endswith(".txt") or script == SAMPLE_BOOK:
                    continue
                work = fresh_directory(binary, top)
                run(binary, script, work)
                shot = os.path.join(work, name[:-4] + ".png")
                printed = os.path.join(work, "LPT1.TXT")
                if not os.path.exists(shot) and os.path.exists(printed):
                    with open(README, encoding="utf-8") as f:
                        readme = f.read()
                    updated = with_printed_page(readme, name[:-4], first_page(printed))
                    if args.check:
                        if updated != readme:
                            stale.append((README, "differs from what the program prints now"))
                    else:
                        with open(README, "w", encoding="utf-8") as f:
                            f.write(updated)
                    continue
                if not os.path.exists(shot):
                    raise SystemExit(script + " took no shot named " + os.path.basename(shot)
                                     + " and printed nothing")
                target = os.path.join(folder, os.path.basename(shot))
                if args.check:
                    why = difference(target, png_pixels(shot))
                    if why:
                        stale.append((target, why))
                else:
                    shutil.copyfile(shot, target)
            terminal_pictures(binary, top, args.check, stale)
    finally:
        shutil.rmtree(top)
    for path, why in stale:
        print("%s %s: run make %s" % (os.path.relpath(path, ROOT), why, args.kind),
              file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except ValueError as error:
        sys.exit("make_pictures: %s" % error)
