#!/usr/bin/env python3
"""Compares a dump of the program's window (xwd) with a frame the program drew (binary PPM):
every pixel of the frame, shown SCALE times enlarged from the window's top left corner, must
have its colour, except in the frame rows SKIP_FROM to SKIP_TO (a clock that moves on).
Exit status 0 when they match; 1, naming the first pixel that differs, when not.

Usage: window_shows_frame.py WINDOW.xwd FRAME.ppm SCALE [SKIP_FROM SKIP_TO]

bench/run_bench.py uses the same comparison on pixels it reads from the X server."""

import struct
import sys


def zpixmap_planes(data, start, width, line, lsb_first):
    """For 32-bit pixels as an X server gives them (rows of `line` bytes from `start`): a
    function of (row, first column, step) giving that row's red, green and blue planes."""
    red, green, blue = (2, 1, 0) if lsb_first else (1, 2, 3)  # LSB first: B G R x

    def planes(y, first, step):
        row = data[start + y * line:start + y * line + 4 * width]
        return tuple(row[4 * first + c::4 * step] for c in (red, green, blue))

    return planes


def read_xwd(path):
    """Width, height and the planes function of an xwd dump of 32-bit pixels."""
    with open(path, "rb") as f:
        data = f.read()
    h = struct.unpack(">25I", data[:100])
    header, width, height, order, bpp, line, colours = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
    if bpp != 32:
        raise SystemExit("%s: %d bits a pixel, not 32" % (path, bpp))
    return width, height, zpixmap_planes(data, header + colours * 12, width, line, order == 0)


def read_ppm(path):
    """Width, height and the rows (red, green and blue planes each) of a binary PPM."""
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, depth = data.split(maxsplit=4)[:4]
    if magic != b"P6" or depth != b"255":
        raise SystemExit("%s: not a binary PPM of 8-bit channels" % path)
    width, height = int(width), int(height)
    pixels = data[len(data) - 3 * width * height:]
    rows = []
    for y in range(height):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        rows.append(tuple(row[c::3] for c in range(3)))
    return width, height, rows


def first_difference(shown, frame, scale, skip=()):
    """None when the window's planes function `shown` shows every row of `frame` (from
    read_ppm) at `scale` but those in `skip`; else where the first difference is."""
    width, _, rows = frame
    for y, want in enumerate(rows):
        if y in skip:
            continue
        for dy in range(scale):
            for dx in range(scale):
                got = tuple(p[:width] for p in shown(y * scale + dy, dx, scale))
                if got != want:
                    x = next(i for i in range(width)
                             if any(len(g) <= i or g[i] != w[i] for g, w in zip(got, want)))
                    return ("frame pixel (%d, %d) is %s, the window shows %s at x%d"
                            % (x, y, bytes(w[x] for w in want).hex(),
                               bytes(g[x] if len(g) > x else 0 for g in got).hex(), scale))
    return None


def main():
    window, frame, scale = sys.argv[1], read_ppm(sys.argv[2]), int(sys.argv[3])
    skip = range(int(sys.argv[4]), int(sys.argv[5]) + 1) if len(sys.argv) > 5 else ()
    width, height, shown = read_xwd(window)
    if width < frame[0] * scale or height < frame[1] * scale:
        print("the window is %dx%d, too small for the frame at x%d" % (width, height, scale))
        return 1
    difference = first_difference(shown, frame, scale, skip)
    if difference:
        print(difference)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
