#!/usr/bin/env python3
"""Compares a dump of the program's window (xwd) with a frame the program drew (binary PPM):
every pixel of the frame, shown SCALE times enlarged from the window's top left corner, must
have its colour, except in the frame rows SKIP_FROM to SKIP_TO (a clock that moves on).
Exit status 0 when they match; 1, naming the first frame row that differs, when not.

Usage: window_shows_frame.py WINDOW.xwd FRAME.ppm SCALE [SKIP_FROM SKIP_TO]"""

import struct
import sys


def xwd_rows(path):
    """Width, height and a function giving one row's red, green and blue planes."""
    with open(path, "rb") as f:
        data = f.read()
    h = struct.unpack(">25I", data[:100])
    header, width, height, order, bpp, line, colours = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
    if bpp != 32:
        raise SystemExit("%s: %d bits a pixel, not 32" % (path, bpp))
    start = header + colours * 12
    red, green, blue = (2, 1, 0) if order == 0 else (1, 2, 3)  # LSB first: B G R x

    def planes(y, first, step):
        row = data[start + y * line:start + y * line + 4 * width]
        return tuple(row[4 * first + c::4 * step] for c in (red, green, blue))

    return width, height, planes


def ppm_rows(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, depth = data.split(maxsplit=4)[:4]
    if magic != b"P6" or depth != b"255":
        raise SystemExit("%s: not a binary PPM of 8-bit channels" % path)
    width, height = int(width), int(height)
    pixels = data[len(data) - 3 * width * height:]

    def planes(y):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        return tuple(row[c::3] for c in range(3))

    return width, height, planes


def main():
    window, frame, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
    skip = range(int(sys.argv[4]), int(sys.argv[5]) + 1) if len(sys.argv) > 5 else range(0)
    ww, wh, shown = xwd_rows(window)
    fw, fh, drawn = ppm_rows(frame)
    if ww < fw * scale or wh < fh * scale:
        print("the window is %dx%d, too small for the frame at x%d" % (ww, wh, scale))
        return 1
    for y in range(fh):
        if y in skip:
            continue
        want = drawn(y)
        for dy in range(scale):
            for dx in range(scale):
                got = tuple(p[:fw] for p in shown(y * scale + dy, dx, scale))
                if got != want:
                    x = next(i for i in range(fw) if any(g[i] != w[i] for g, w in zip(got, want)))
                    print("frame pixel (%d, %d) is %s, the window shows %s at x%d"
                          % (x, y, bytes(w[x] for w in want).hex(),
                             bytes(g[x] for g in got).hex(), scale))
                    return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
