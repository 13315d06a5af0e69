#!/usr/bin/env python3
"""Build bluefern's code-page-437 glyph tables from Debian console fonts.

Reads two PSF console fonts (by default Uni2-VGA16 and Uni2-VGA8 from the
console-setup-linux package), picks for every CP437 code the glyph that the
font's Unicode table lists for that code's character, and writes
src/platform/font_data.cpp with:

  kFont8x16[256][16]  8x16 glyphs for codes 0..255
  kFont8x8[128][8]    8x8 glyphs for codes 0..127
  kCp437Unicode[256]  CP437 code -> Unicode code point

Each glyph is one byte per pixel row from the top, bit 7 = leftmost pixel.

The Uni2 fonts do not have a real glyph for every CP437 character: some are
absent, and for others the font only offers the glyph of a look-alike that
another CP437 code already uses (for example the double box-drawing lines
share the single-line glyphs, and the triangles share the arrows). Such
glyphs are drawn by this script (bitmaps below) or derived from glyphs the
font does have; every one is reported on stderr and marked in the output.

Standard library only. Usage:

  python3 tools/make_fonts.py                    # write the default output
  python3 tools/make_fonts.py --check            # exit 1 if it is out of date
  python3 tools/make_fonts.py --show 65,176,219  # print glyphs as ASCII art
"""

import argparse
import gzip
import hashlib
import os
import struct
import sys
import unicodedata

DEFAULT_FONT16 = "/usr/share/consolefonts/Uni2-VGA16.psf.gz"
DEFAULT_FONT8 = "/usr/share/consolefonts/Uni2-VGA8.psf.gz"
REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(REPO_ROOT, "src", "platform", "font_data.cpp")

WIDTH = 8


class FontError(Exception):
    """A font file is malformed or unusable."""


# ---------------------------------------------------------------------------
# PSF parsing

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE512 = 0x01
PSF1_MODEHASTAB = 0x02
PSF1_MODEHASSEQ = 0x04
PSF1_SEPARATOR = 0xFFFF
PSF1_STARTSEQ = 0xFFFE

PSF2_MAGIC = b"\x72\xb5\x4a\x86"
PSF2_HEADER = struct.Struct("<4sIIIIIII")
PSF2_HAS_UNICODE_TABLE = 0x01
PSF2_SEPARATOR = 0xFF
PSF2_STARTSEQ = 0xFE


class PsfFont:
    """A parsed PSF font: glyph bitmaps plus its Unicode table."""

    def __init__(self, path, fmt, width, height, glyphs, unicode_lists):
        self.path = path
        self.format = fmt
        self.width = width
        self.height = height
        self.glyphs = glyphs  # list of tuples of row ints (bit width-1 = left)
        self.unicode_lists = unicode_lists  # per glyph: code points, in order
        self.index = {}  # code point -> first glyph that lists it
        for glyph, points in enumerate(unicode_lists):
            for cp in points:
                other = self.index.setdefault(cp, glyph)
                if other != glyph:
                    warn("%s: U+%04X is listed for glyphs %d and %d; "
                         "using %d" % (path, cp, other, glyph, other))

    def lookup(self, cp):
        return self.index.get(cp)

    def primary(self, glyph):
        """The first character the table lists for a glyph, or None."""
        points = self.unicode_lists[glyph]
        return points[0] if points else None


def read_font_file(path):
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise FontError("%s: cannot read: %s" % (path, e.strerror))
    if raw[:2] == b"\x1f\x8b":
        try:
            raw = gzip.decompress(raw)
        except (OSError, EOFError) as e:
            raise FontError("%s: bad gzip data: %s" % (path, e))
    return raw


def split_rows(data, count, height, width):
    row_bytes = (width + 7) // 8
    size = height * row_bytes
    glyphs = []
    for g in range(count):
        chunk = data[g * size:(g + 1) * size]
        rows = []
        for r in range(height):
            row = int.from_bytes(chunk[r * row_bytes:(r + 1) * row_bytes],
                                 "big")
            row >>= row_bytes * 8 - width  # drop the padding bits
            rows.append(row)
        glyphs.append(tuple(rows))
    return glyphs


def check_code_point(path, glyph, cp):
    if cp > 0x10FFFF or 0xD800 <= cp <= 0xDFFF:
        raise FontError("%s: glyph %d: invalid code point U+%04X in the "
                        "Unicode table" % (path, glyph, cp))


def parse_psf1(path, raw):
    if len(raw) < 4:
        raise FontError("%s: PSF1 header is short" % path)
    mode, charsize = raw[2], raw[3]
    if mode & ~(PSF1_MODE512 | PSF1_MODEHASTAB | PSF1_MODEHASSEQ):
        raise FontError("%s: unknown PSF1 mode bits 0x%02X" % (path, mode))
    if charsize == 0:
        raise FontError("%s: PSF1 glyph size is 0" % path)
    count = 512 if mode & PSF1_MODE512 else 256
    end = 4 + count * charsize
    if len(raw) < end:
        raise FontError("%s: glyph data is short: %d of %d bytes"
                        % (path, len(raw) - 4, count * charsize))
    glyphs = split_rows(raw[4:end], count, charsize, 8)
    if not mode & (PSF1_MODEHASTAB | PSF1_MODEHASSEQ):
        raise FontError("%s: font has no Unicode table" % path)
    table = raw[end:]
    if len(table) % 2:
        raise FontError("%s: PSF1 Unicode table has an odd length" % path)
    entries = struct.unpack("<%dH" % (len(table) // 2), table)
    lists = []
    pos = 0
    for g in range(count):
        points = []
        in_sequences = False
        while True:
            if pos >= len(entries):
                raise FontError("%s: Unicode table ends inside glyph %d"
                                % (path, g))
            value = entries[pos]
            pos += 1
            if value == PSF1_SEPARATOR:
                break
            if value == PSF1_STARTSEQ:
                in_sequences = True  # sequences only; not single characters
                continue
            check_code_point(path, g, value)
            if not in_sequences:
                points.append(value)
        lists.append(points)
    if pos != len(entries):
        raise FontError("%s: %d bytes of data after the Unicode table"
                        % (path, 2 * (len(entries) - pos)))
    return PsfFont(path, "PSF1", 8, charsize, glyphs, lists)


def decode_utf8(path, glyph, data):
    try:
        text = data.decode("utf-8", errors="strict")
    except UnicodeDecodeError as e:
        raise FontError("%s: glyph %d: bad UTF-8 in the Unicode table: %s"
                        % (path, glyph, e))
    points = [ord(c) for c in text]
    for cp in points:
        check_code_point(path, glyph, cp)
    return points


def parse_psf2(path, raw):
    if len(raw) < PSF2_HEADER.size:
        raise FontError("%s: PSF2 header is short" % path)
    (_magic, version, header_size, flags, count, charsize, height,
     width) = PSF2_HEADER.unpack_from(raw)
    if version != 0:
        raise FontError("%s: unknown PSF2 version %d" % (path, version))
    if header_size < PSF2_HEADER.size or header_size > len(raw):
        raise FontError("%s: bad PSF2 header size %d" % (path, header_size))
    if count == 0 or width == 0 or height == 0:
        raise FontError("%s: PSF2 font is empty (%d glyphs, %dx%d)"
                        % (path, count, width, height))
    if charsize != height * ((width + 7) // 8):
        raise FontError("%s: PSF2 glyph size %d does not fit %dx%d"
                        % (path, charsize, width, height))
    if flags & ~PSF2_HAS_UNICODE_TABLE:
        raise FontError("%s: unknown PSF2 flags 0x%X" % (path, flags))
    end = header_size + count * charsize
    if len(raw) < end:
        raise FontError("%s: glyph data is short: %d of %d bytes"
                        % (path, len(raw) - header_size, count * charsize))
    glyphs = split_rows(raw[header_size:end], count, height, width)
    if not flags & PSF2_HAS_UNICODE_TABLE:
        raise FontError("%s: font has no Unicode table" % path)
    table = raw[end:]
    lists = []
    pos = 0
    for g in range(count):
        stop = table.find(bytes([PSF2_SEPARATOR]), pos)
        if stop < 0:
            raise FontError("%s: Unicode table ends inside glyph %d"
                            % (path, g))
        entry = table[pos:stop]
        pos = stop + 1
        parts = entry.split(bytes([PSF2_STARTSEQ]))
        points = decode_utf8(path, g, parts[0])
        for sequence in parts[1:]:
            decode_utf8(path, g, sequence)  # validated, not used
        lists.append(points)
    if pos != len(table):
        raise FontError("%s: %d bytes of data after the Unicode table"
                        % (path, len(table) - pos))
    return PsfFont(path, "PSF2", width, height, glyphs, lists)


def load_font(path, height):
    raw = read_font_file(path)
    if raw[:2] == PSF1_MAGIC:
        font = parse_psf1(path, raw)
    elif raw[:4] == PSF2_MAGIC:
        font = parse_psf2(path, raw)
    else:
        raise FontError("%s: not a PSF1 or PSF2 font (bad magic)" % path)
    if font.width != WIDTH or font.height != height:
        raise FontError("%s: glyphs are %dx%d, need %dx%d"
                        % (path, font.width, font.height, WIDTH, height))
    return font


# ---------------------------------------------------------------------------
# Code page 437

# Codes 1..31 and 127 are shown as graphics, not control characters.
CP437_GRAPHICS = ("\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8"
                  "\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C\u25BA"
                  "\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191"
                  "\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")
assert CP437_GRAPHICS == "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
CP437_HOUSE = "\u2302"  # ⌂, code 127


def cp437_char(code):
    if code == 0:
        return "\0"
    if code < 32:
        return CP437_GRAPHICS[code - 1]
    if code == 127:
        return CP437_HOUSE
    if code < 128:
        return chr(code)
    return bytes([code]).decode("cp437")


CP437 = [cp437_char(code) for code in range(256)]
assert len(set(CP437)) == 256


# ---------------------------------------------------------------------------
# Glyphs supplied by this script

def art(text, height):
    """Turn an ASCII-art bitmap ('#' = ink, '.' = paper) into row ints."""
    lines = text.split()
    if len(lines) != height or any(len(line) != WIDTH for line in lines):
        raise ValueError("bitmap is not %dx%d:\n%s" % (WIDTH, height, text))
    if any(set(line) - set("#.") for line in lines):
        raise ValueError("bitmap uses characters other than '#' and '.'")
    return tuple(int(line.replace("#", "1").replace(".", "0"), 2)
                 for line in lines)


# Hand-made 8x16 bitmaps, in the style of the VGA font: two-pixel-wide
# vertical strokes, symbols sitting between rows 2 and 12.
DRAWN16 = {
    0x01: """
        ........ ........ ..####.. .#....#. #......# #.#..#.# #......#
        #......# #.#..#.# #..##..# .#....#. ..####.. ........ ........
        ........ ........""",
    0x02: """
        ........ ........ ..####.. .######. ######## ##.##.## ########
        ######## ##.##.## ###..### .######. ..####.. ........ ........
        ........ ........""",
    0x03: """
        ........ ........ ........ ........ .##.##.. #######. #######.
        #######. #######. .#####.. ..###... ...#.... ........ ........
        ........ ........""",
    0x05: """
        ........ ........ ........ ..###... ..###... ..###... ##.#.##.
        #######. ##.#.##. ...#.... ..###... ........ ........ ........
        ........ ........""",
    0x06: """
        ........ ........ ........ ...#.... ..###... .#####.. #######.
        #######. #######. ##.#.##. ...#.... ..###... ........ ........
        ........ ........""",
    0x09: """
        ........ ........ ........ ........ ........ ..####.. .##..##.
        .#....#. .#....#. .##..##. ..####.. ........ ........ ........
        ........ ........""",
    0x0B: """
        ........ ........ ....#### .....### ....##.# ...##..# .####...
        ##..##.. ##..##.. ##..##.. ##..##.. .####... ........ ........
        ........ ........""",
    0x0C: """
        ........ ........ ..####.. .##..##. .##..##. .##..##. .##..##.
        ..####.. ...##... .######. ...##... ...##... ........ ........
        ........ ........""",
    0x0D: """
        ........ ........ ...##... ...###.. ...####. ...##.## ...##..#
        ...##... ...##... ...##... .####... #####... ####.... .##.....
        ........ ........""",
    0x0E: """
        ........ ........ .####### .####### .##...## .##...## .##...##
        .##...## .##...## .##..### .##.#### ###.###. ####.... .##.....
        ........ ........""",
    0x0F: """
        ........ ........ ........ ...##... ##.##.## ..####.. ###..###
        ###..### ..####.. ##.##.## ...##... ........ ........ ........
        ........ ........""",
    0x10: """
        ........ ........ ........ ........ #....... ###..... #####...
        #######. #####... ###..... #....... ........ ........ ........
        ........ ........""",
    0x11: """
        ........ ........ ........ ........ .......# .....### ...#####
        .####### ...##### .....### .......# ........ ........ ........
        ........ ........""",
    0x16: """
        ........ ........ ........ ........ ........ ........ ........
        ........ ........ ######## ######## ######## ........ ........
        ........ ........""",
    0x1C: """
        ........ ........ ........ ........ ........ ##...... ##......
        ##...... ##...... ######## ........ ........ ........ ........
        ........ ........""",
    0x1D: """
        ........ ........ ........ ........ ........ ..#..#.. .##..##.
        ######## .##..##. ..#..#.. ........ ........ ........ ........
        ........ ........""",
    0x1E: """
        ........ ........ ........ ........ ...##... ...##... ..####..
        ..####.. .######. .######. ######## ######## ........ ........
        ........ ........""",
    0x1F: """
        ........ ........ ........ ........ ######## ######## .######.
        .######. ..####.. ..####.. ...##... ...##... ........ ........
        ........ ........""",
    0x7F: """
        ........ ........ ........ ...#.... ..###... .##.##.. ##...##.
        ##...##. ##...##. ##...##. ##...##. #######. ........ ........
        ........ ........""",
}

# Hand-made 8x8 bitmaps, in the style of the VGA 8x8 font.
DRAWN8 = {
    0x10: "#....... ###..... #####... #######. "
          "#####... ###..... #....... ........",
    0x11: ".......# .....### ...##### .####### "
          "...##### .....### .......# ........",
    0x1E: "........ ...##... ..####.. .######. "
          "######## ........ ........ ........",
    0x1F: "........ ######## .######. ..####.. "
          "...##... ........ ........ ........",
}


class GlyphSet:
    """Resolves the glyph of every CP437 code for one font size."""

    def __init__(self, name, font, count, other, drawn, derived):
        self.name = name
        self.font = font
        self.count = count
        self.height = font.height
        self.other = other  # the other font, for scaling as a last resort
        self.drawn = drawn
        self.derived = derived
        self.glyphs = {}
        self.notes = {}  # code -> how the glyph was supplied
        self.busy = set()
        # Which glyph of the font each code's character points at, so that
        # a glyph the font reuses for a look-alike is not taken twice.
        self.owner = {}
        for code in range(1, count):
            index = font.lookup(ord(CP437[code]))
            if index is not None and font.primary(index) == ord(CP437[code]):
                self.owner[index] = code

    def from_font(self, code):
        """The font's glyph for a code, or (None, reason)."""
        cp = ord(CP437[code])
        index = self.font.lookup(cp)
        if index is None:
            return None, "not in the font"
        rows = self.font.glyphs[index]
        owner = self.owner.get(index)
        if owner is not None and owner != code and any(rows):
            return None, ("the font only has the glyph of %s (0x%02X)"
                          % (char_label(owner), owner))
        return rows, None

    def glyph(self, code):
        if code in self.glyphs:
            return self.glyphs[code]
        if code in self.busy:
            raise FontError("%s: glyph 0x%02X depends on itself"
                            % (self.name, code))
        self.busy.add(code)
        if code == 0:
            rows = (0,) * self.height
        else:
            rows, reason = self.from_font(code)
            if rows is None:
                rows, how = self.supply(code)
                self.notes[code] = how
                warn("%s: 0x%02X %s: %s; %s"
                     % (self.name, code, char_label(code), reason, how))
        self.busy.discard(code)
        self.glyphs[code] = rows
        return rows

    def supply(self, code):
        if code in self.drawn:
            return art(self.drawn[code], self.height), "drawn by the script"
        if code in self.derived:
            make, how = self.derived[code]
            return make(self), how
        if self.other is not None:
            rows, reason = self.other.from_font(code)
            if rows is not None:
                return (rescale(rows, self.height),
                        "scaled from the %s font" % self.other.name)
        raise FontError("%s: no glyph for 0x%02X %s and no way to make one"
                        % (self.name, code, char_label(code)))

    def all_glyphs(self):
        glyphs = [self.glyph(code) for code in range(self.count)]
        seen = {}
        for code, rows in enumerate(glyphs):
            if any(rows):
                first = seen.setdefault(rows, code)
                if first != code:
                    warn("%s: 0x%02X %s looks the same as 0x%02X %s"
                         % (self.name, code, char_label(code), first,
                            char_label(first)))
        return glyphs


def rescale(rows, height):
    """Scale a glyph vertically by a factor of two, up or down."""
    if len(rows) == 2 * height:
        return tuple(rows[2 * i] | rows[2 * i + 1] for i in range(height))
    if 2 * len(rows) == height:
        return tuple(rows[i // 2] for i in range(height))
    raise FontError("cannot scale a %d-row glyph to %d rows"
                    % (len(rows), height))


FULL = (1 << WIDTH) - 1


def invert(code):
    """The inverse-video version of another glyph, as ◘ is of •."""
    def make(gs):
        return tuple(FULL ^ row for row in gs.glyph(code))
    return make


def arrow_both(up, down):
    """↕ from the upper half of ↑ and the lower half of ↓."""
    def make(gs):
        half = gs.height // 2
        return gs.glyph(up)[:half] + gs.glyph(down)[half:]
    return make


def arrow_with_base(code):
    """↨: ↕ moved up a row, with a bar as wide as the arrow under it."""
    def make(gs):
        rows = list(gs.glyph(code)[1:]) + [0]
        bottom = max(i for i, row in enumerate(rows) if row)
        if bottom + 2 >= gs.height:
            raise FontError("%s: no room for the base of ↨" % gs.name)
        for row in rows:
            rows[bottom + 2] |= row
        return tuple(rows)
    return make


def half_block(top, bottom, left, right):
    """█ ▀ ▄ ▌ ▐: quarters of the cell inked as given."""
    def make(gs):
        half = gs.height // 2
        left_bits = FULL ^ (FULL >> (WIDTH // 2))
        right_bits = FULL >> (WIDTH // 2)
        rows = []
        for r in range(gs.height):
            inked = top if r < half else bottom
            rows.append((left_bits if left and inked else 0)
                        | (right_bits if right and inked else 0))
        return tuple(rows)
    return make


# Box drawing: CP437 code -> arms (up, down, left, right); 0 = none,
# 1 = single line, 2 = double line.
BOX_ARMS = {
    0xB3: (1, 1, 0, 0), 0xB4: (1, 1, 1, 0), 0xB5: (1, 1, 2, 0),
    0xB6: (2, 2, 1, 0), 0xB7: (0, 2, 1, 0), 0xB8: (0, 1, 2, 0),
    0xB9: (2, 2, 2, 0), 0xBA: (2, 2, 0, 0), 0xBB: (0, 2, 2, 0),
    0xBC: (2, 0, 2, 0), 0xBD: (2, 0, 1, 0), 0xBE: (1, 0, 2, 0),
    0xBF: (0, 1, 1, 0), 0xC0: (1, 0, 0, 1), 0xC1: (1, 0, 1, 1),
    0xC2: (0, 1, 1, 1), 0xC3: (1, 1, 0, 1), 0xC4: (0, 0, 1, 1),
    0xC5: (1, 1, 1, 1), 0xC6: (1, 1, 0, 2), 0xC7: (2, 2, 0, 1),
    0xC8: (2, 0, 0, 2), 0xC9: (0, 2, 0, 2), 0xCA: (2, 0, 2, 2),
    0xCB: (0, 2, 2, 2), 0xCC: (2, 2, 0, 2), 0xCD: (0, 0, 2, 2),
    0xCE: (2, 2, 2, 2), 0xCF: (1, 0, 2, 2), 0xD0: (2, 0, 1, 1),
    0xD1: (0, 1, 2, 2), 0xD2: (0, 2, 1, 1), 0xD3: (2, 0, 0, 1),
    0xD4: (1, 0, 0, 2), 0xD5: (0, 1, 0, 2), 0xD6: (0, 2, 0, 1),
    0xD7: (2, 2, 1, 1), 0xD8: (1, 1, 2, 2), 0xD9: (1, 0, 1, 0),
    0xDA: (0, 1, 0, 1),
}


def run_of_bits(value, size):
    """(first, length) of the one run of set bits in value, MSB first."""
    bits = [(value >> (size - 1 - i)) & 1 for i in range(size)]
    if 1 not in bits:
        return None
    first = bits.index(1)
    length = bits[first:].index(0) if 0 in bits[first:] else size - first
    if 1 in bits[first + length:]:
        return None
    return first, length


def line_geometry(gs):
    """Stroke positions of the font's own │ and ─, and of double lines.

    Returns (vertical, horizontal); each maps 1 to the single stroke and
    2 to the two strokes of a double line, as lists of pixel ranges.  A
    double line is two strokes as thick as the single one with a one-pixel
    gap: the left vertical stroke starts a column before the single line
    and the right one right after it; the lower horizontal stroke is the
    single line and the upper one is one blank row above it.  This keeps
    mixed single/double joints in line with the font's single-line glyphs.
    """
    vbar, _ = gs.from_font(0xB3)
    hbar, _ = gs.from_font(0xC4)
    if vbar is None or hbar is None:
        raise FontError("%s: need the font's own │ and ─ to build box "
                        "drawing glyphs" % gs.name)
    vrun = run_of_bits(vbar[0], WIDTH)
    if vrun is None or any(row != vbar[0] for row in vbar):
        raise FontError("%s: │ is not a plain vertical line" % gs.name)
    if any(row not in (0, FULL) for row in hbar):
        raise FontError("%s: ─ is not a plain horizontal line" % gs.name)
    hrun = run_of_bits(int("".join("1" if r else "0" for r in hbar), 2),
                       gs.height)
    if hrun is None:
        raise FontError("%s: ─ is not a plain horizontal line" % gs.name)
    c0, w = vrun
    r0, h = hrun
    vertical = {1: [range(c0, c0 + w)],
                2: [range(c0 - 1, c0 - 1 + w), range(c0 + w, c0 + 2 * w)]}
    horizontal = {1: [range(r0, r0 + h)],
                  2: [range(r0 - h - 1, r0 - 1), range(r0, r0 + h)]}
    if (vertical[2][0].start < 0 or vertical[2][1].stop > WIDTH
            or horizontal[2][0].start < 0):
        raise FontError("%s: no room for double lines" % gs.name)
    return vertical, horizontal


def box(code):
    """A box-drawing glyph built from its arms.

    Each arm is drawn from its edge of the cell towards the middle, one
    stroke at a time (two for a double line).  Where it meets the arms
    running across it, a stroke of a double line stops at the first
    crossing stroke on its own side (inner corners), a single line stops
    at the nearest crossing stroke when arms cross on both sides (T
    joints); otherwise a stroke runs on into the opposite arm if there is
    one (straight lines and crossings), or else to the far side of the
    crossing strokes (outer corners).
    """
    up, down, left, right = BOX_ARMS[code]

    def make(gs):
        vertical, horizontal = line_geometry(gs)
        ink = [[0] * WIDTH for _ in range(gs.height)]

        def extent(origin_low, size, stop):
            return range(0, stop + 1) if origin_low else range(stop, size)

        def nearest(origin_low, ranges):
            return (min(r.start for r in ranges) if origin_low
                    else max(r.stop - 1 for r in ranges))

        def farthest(origin_low, ranges):
            return (max(r.stop - 1 for r in ranges) if origin_low
                    else min(r.start for r in ranges))

        def arm(style, origin_low, size, opposite, cross_low, cross_high,
                table, cross_table, plot):
            if not style:
                return
            low = cross_table[cross_low] if cross_low else []
            high = cross_table[cross_high] if cross_high else []
            crossing = low + high
            if style == 1:
                sides = [(None, table[1][0])]
            else:
                sides = [(low, table[2][0]), (high, table[2][1])]
            for own, cells in sides:
                if own:
                    along = extent(origin_low, size, nearest(origin_low, own))
                elif opposite:
                    along = range(size)
                elif own is None and low and high:
                    along = extent(origin_low, size,
                                   nearest(origin_low, crossing))
                elif crossing:
                    along = extent(origin_low, size,
                                   farthest(origin_low, crossing))
                else:
                    raise FontError("0x%02X: a lone half line" % code)
                for a in along:
                    for c in cells:
                        plot(a, c)

        def plot_v(row, col):
            ink[row][col] = 1

        def plot_h(col, row):
            ink[row][col] = 1

        arm(up, True, gs.height, down, left, right, vertical, horizontal,
            plot_v)
        arm(down, False, gs.height, up, left, right, vertical, horizontal,
            plot_v)
        arm(left, True, WIDTH, right, up, down, horizontal, vertical, plot_h)
        arm(right, False, WIDTH, left, up, down, horizontal, vertical, plot_h)
        return tuple(int("".join(map(str, row)), 2) for row in ink)
    return make


DERIVED = {
    0x08: (invert(0x07), "derived: inverse of •"),
    0x0A: (invert(0x09), "derived: inverse of ○"),
    0x12: (arrow_both(0x18, 0x19), "derived: upper half of ↑ over lower "
                                   "half of ↓"),
    0x17: (arrow_with_base(0x12), "derived: ↕ with a base line"),
    0xB2: (invert(0xB0), "derived: inverse of ░"),
    0xDB: (half_block(True, True, True, True), "drawn by the script"),
    0xDC: (half_block(False, True, True, True), "drawn by the script"),
    0xDD: (half_block(True, True, True, False), "drawn by the script"),
    0xDE: (half_block(True, True, False, True), "drawn by the script"),
    0xDF: (half_block(True, False, True, True), "drawn by the script"),
}
for _code in BOX_ARMS:
    if _code not in (0xB3, 0xC4):
        DERIVED[_code] = (box(_code), "derived: box drawing built on the "
                                      "font's │ and ─")


# ---------------------------------------------------------------------------
# Output

def char_label(code):
    ch = CP437[code]
    if code == 0:
        return "NUL"
    if ch.isprintable() and not ch.isspace():
        return "'%s'" % ch
    return "U+%04X %s" % (ord(ch), unicodedata.name(ch, "").lower())


def glyph_lines(gs):
    lines = []
    for code, rows in enumerate(gs.all_glyphs()):
        data = ", ".join("0x%02X" % row for row in rows)
        comment = "0x%02X %s" % (code, char_label(code))
        if code == 0:
            comment += " (blank)"
        elif code in gs.notes:
            comment += " (%s)" % gs.notes[code]
        lines.append("    {%s},  // %s" % (data, comment))
    return lines


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def render(gs16, gs8, font16_path, font8_path):
    out = []
    out.append("// GENERATED FILE - DO NOT EDIT BY HAND.")
    out.append("//")
    out.append("// Generated by tools/make_fonts.py from the Debian "
               "console fonts")
    for label, path, font in (("8x16", font16_path, gs16.font),
                              ("8x8", font8_path, gs8.font)):
        out.append("//   %-4s %s (%s)" % (label, path, font.format))
        out.append("//        SHA-256 %s" % sha256(path))
    out.append("// Glyphs the fonts lack were drawn or derived by the script;"
               " they are")
    out.append("// marked below. Licences: assets/fonts/README.md. "
               "Regenerate with:")
    command = "python3 tools/make_fonts.py"
    if font16_path != DEFAULT_FONT16:
        command += " --font16 " + font16_path
    if font8_path != DEFAULT_FONT8:
        command += " --font8 " + font8_path
    out.append("//   " + command)
    out.append("")
    out.append('#include "platform/font_data.h"')
    out.append("")
    out.append("// clang-format off")
    out.append("namespace bluefern {")
    out.append("")
    out.append("// One byte per pixel row from the top; bit 7 is the "
               "leftmost pixel.")
    out.append("const std::uint8_t kFont8x16[256][16] = {")
    out.extend(glyph_lines(gs16))
    out.append("};")
    out.append("")
    out.append("const std::uint8_t kFont8x8[128][8] = {")
    out.extend(glyph_lines(gs8))
    out.append("};")
    out.append("")
    out.append("// CP437 code -> Unicode code point.")
    out.append("const char32_t kCp437Unicode[256] = {")
    for first in range(0, 256, 8):
        values = ", ".join("0x%04X" % ord(CP437[code])
                           for code in range(first, first + 8))
        out.append("    %s,  // 0x%02X-0x%02X" % (values, first, first + 7))
    out.append("};")
    out.append("")
    out.append("}  // namespace bluefern")
    out.append("// clang-format on")
    return "\n".join(out) + "\n"


def show(gs16, gs8, codes):
    for code in codes:
        sets = [gs for gs in (gs16, gs8) if code < gs.count]
        print("0x%02X %s" % (code, char_label(code)))
        grids = [[format(row, "08b").replace("0", ".").replace("1", "#")
                  for row in gs.glyph(code)] for gs in sets]
        for r in range(max(len(g) for g in grids)):
            print("   ".join(g[r] if r < len(g) else " " * WIDTH
                             for g in grids))
        print()


def parse_codes(text):
    codes = []
    for part in text.split(","):
        part = part.strip()
        if "-" in part:
            a, b = part.split("-", 1)
            codes.extend(range(int(a, 0), int(b, 0) + 1))
        elif part:
            codes.append(int(part, 0))
    if any(not 0 <= c <= 255 for c in codes):
        raise ValueError("codes must be 0..255")
    return codes


def warn(message):
    print("make_fonts: " + message, file=sys.stderr)


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Generate bluefern's CP437 glyph tables from PSF fonts.")
    parser.add_argument("--font16", default=DEFAULT_FONT16,
                        help="8x16 PSF font (default: %(default)s)")
    parser.add_argument("--font8", default=DEFAULT_FONT8,
                        help="8x8 PSF font (default: %(default)s)")
    parser.add_argument("--output", default=DEFAULT_OUTPUT,
                        help="C++ file to write (default: "
                             "src/platform/font_data.cpp)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 if the output file "
                             "differs from what would be written")
    parser.add_argument("--show", metavar="CODES", type=parse_codes,
                        help="print these codes as ASCII art (e.g. "
                             "1,65,176-178) instead of writing the file")
    args = parser.parse_args(argv)

    try:
        font16 = load_font(args.font16, 16)
        font8 = load_font(args.font8, 8)
        gs16 = GlyphSet("8x16", font16, 256, None, DRAWN16, DERIVED)
        gs8 = GlyphSet("8x8", font8, 128, None, DRAWN8, DERIVED)
        gs16.other, gs8.other = gs8, gs16
        if args.show is not None:
            show(gs16, gs8, args.show)
            return 0
        text = render(gs16, gs8, args.font16, args.font8)
    except FontError as e:
        print("make_fonts: error: %s" % e, file=sys.stderr)
        return 2

    if args.check:
        try:
            with open(args.output, encoding="utf-8") as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            print("make_fonts: %s is out of date" % args.output,
                  file=sys.stderr)
            return 1
        return 0
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
