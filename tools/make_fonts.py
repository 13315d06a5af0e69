#!/usr/bin/env python3
"""Build bluefern's code-page-437 glyph tables from Debian console fonts.

Reads two PSF1 console fonts (by default Uni2-VGA16 and Uni2-VGA8 from the
console-setup-linux package), picks for every CP437 code the glyph that the
font's Unicode table lists for that code's character, and writes
src/platform/display/font_data.cpp with:

  kFont8x16[256][16]  8x16 glyphs for codes 0..255
  kFont8x8[128][8]    8x8 glyphs for codes 0..127
  kCp437Unicode[256]  CP437 code -> Unicode code point

Each glyph is one byte per pixel row from the top, bit 7 = leftmost pixel.

The Uni2 fonts do not have a real glyph for every CP437 character: some are
absent, and for others the font only offers the glyph of a look-alike that
another CP437 code already uses (the double box-drawing lines share the
single-line glyphs, the triangles share the arrows). Such glyphs are drawn
here (pictures below) or derived from glyphs the font does have; every one
is reported on stderr and marked in the output.

Standard library only. Usage:

  python3 tools/make_fonts.py            # write the default output
  python3 tools/make_fonts.py --check    # exit 1 if it is out of date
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
DEFAULT_OUTPUT = os.path.join(REPO_ROOT, "src", "platform", "display", "font_data.cpp")

WIDTH = 8
FULL = (1 << WIDTH) - 1


class FontError(Exception):
    """A font file is malformed or unusable."""


def warn(message):
    print("make_fonts: " + message, file=sys.stderr)


# ---------------------------------------------------------------------------
# PSF1 fonts

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE512 = 0x01
PSF1_MODEHASTAB = 0x02
PSF1_MODEHASSEQ = 0x04
PSF1_SEPARATOR = 0xFFFF
PSF1_STARTSEQ = 0xFFFE


class PsfFont:
    """A PSF1 font: glyph rows plus, per glyph, the characters it shows."""

    def __init__(self, path, glyphs, unicode_lists):
        self.height = len(glyphs[0])
        self.glyphs = glyphs  # tuples of row ints, bit 7 = left
        self.unicode_lists = unicode_lists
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


def load_font(path, height):
    """Reads a PSF1 font of 8 x height glyphs, gzipped or not, strictly."""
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
    if raw[:2] != PSF1_MAGIC:
        raise FontError("%s: not a PSF1 font (bad magic)" % path)
    if len(raw) < 4:
        raise FontError("%s: PSF1 header is short" % path)
    mode, charsize = raw[2], raw[3]
    if mode & ~(PSF1_MODE512 | PSF1_MODEHASTAB | PSF1_MODEHASSEQ):
        raise FontError("%s: unknown PSF1 mode bits 0x%02X" % (path, mode))
    if charsize != height:
        raise FontError("%s: glyphs are 8x%d, need 8x%d"
                        % (path, charsize, height))
    if not mode & (PSF1_MODEHASTAB | PSF1_MODEHASSEQ):
        raise FontError("%s: font has no Unicode table" % path)
    count = 512 if mode & PSF1_MODE512 else 256
    end = 4 + count * charsize
    if len(raw) < end:
        raise FontError("%s: glyph data is short: %d of %d bytes"
                        % (path, len(raw) - 4, count * charsize))
    glyphs = [tuple(raw[4 + g * charsize:4 + (g + 1) * charsize])
              for g in range(count)]
    table = raw[end:]
    if len(table) % 2:
        raise FontError("%s: PSF1 Unicode table has an odd length" % path)
    entries = struct.unpack("<%dH" % (len(table) // 2), table)
    lists = []
    pos = 0
    for g in range(count):
        points = []
        in_sequences = False  # after STARTSEQ come sequences, not characters
        while True:
            if pos >= len(entries):
                raise FontError("%s: Unicode table ends inside glyph %d"
                                % (path, g))
            value = entries[pos]
            pos += 1
            if value == PSF1_SEPARATOR:
                break
            if value == PSF1_STARTSEQ:
                in_sequences = True
                continue
            if 0xD800 <= value <= 0xDFFF:
                raise FontError("%s: glyph %d: invalid code point U+%04X in "
                                "the Unicode table" % (path, g, value))
            if not in_sequences:
                points.append(value)
        lists.append(points)
    if pos != len(entries):
        raise FontError("%s: %d bytes of data after the Unicode table"
                        % (path, 2 * (len(entries) - pos)))
    return PsfFont(path, glyphs, lists)


# ---------------------------------------------------------------------------
# Code page 437

# Codes 1..31 and 127 are shown as graphics, not control characters.
CP437_GRAPHICS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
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
# vertical strokes, symbols sitting between rows 2 and 12; then the half
# blocks.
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
    0xDC: """
        ........ ........ ........ ........ ........ ........ ........
        ........ ######## ######## ######## ######## ######## ########
        ######## ########""",
    0xDD: """
        ####.... ####.... ####.... ####.... ####.... ####.... ####....
        ####.... ####.... ####.... ####.... ####.... ####.... ####....
        ####.... ####....""",
    0xDE: """
        ....#### ....#### ....#### ....#### ....#### ....#### ....####
        ....#### ....#### ....#### ....#### ....#### ....#### ....####
        ....#### ....####""",
    0xDF: """
        ######## ######## ######## ######## ######## ######## ########
        ######## ........ ........ ........ ........ ........ ........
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

# The box-drawing characters with double lines, drawn on the font's own
# single lines (│ in columns 3-4, ─ in row 7, checked below): a double line
# is two strokes as thick as the single one with a one-pixel gap, the left
# or upper one a stroke away from the single line, the other on it, so that
# mixed joints line up with the font's single-line glyphs.
BOX16 = {
    0xB5: """
        ...##... ...##... ...##... ...##... ...##... #####... ...##...
        #####... ...##... ...##... ...##... ...##... ...##... ...##...
        ...##... ...##...""",
    0xB6: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ####.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xB7: """
        ........ ........ ........ ........ ........ ........ ........
        #######. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xB8: """
        ........ ........ ........ ........ ........ #####... ...##...
        #####... ...##... ...##... ...##... ...##... ...##... ...##...
        ...##... ...##...""",
    0xB9: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ####.##. .....##.
        ####.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xBA: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xBB: """
        ........ ........ ........ ........ ........ #######. .....##.
        ####.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xBC: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ####.##. .....##.
        #######. ........ ........ ........ ........ ........ ........
        ........ ........""",
    0xBD: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        #######. ........ ........ ........ ........ ........ ........
        ........ ........""",
    0xBE: """
        ...##... ...##... ...##... ...##... ...##... #####... ...##...
        #####... ........ ........ ........ ........ ........ ........
        ........ ........""",
    0xC6: """
        ...##... ...##... ...##... ...##... ...##... ...##### ...##...
        ...##### ...##... ...##... ...##... ...##... ...##... ...##...
        ...##... ...##...""",
    0xC7: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.### ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xC8: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.### ..##....
        ..###### ........ ........ ........ ........ ........ ........
        ........ ........""",
    0xC9: """
        ........ ........ ........ ........ ........ ..###### ..##....
        ..##.### ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xCA: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ####.### ........
        ######## ........ ........ ........ ........ ........ ........
        ........ ........""",
    0xCB: """
        ........ ........ ........ ........ ........ ######## ........
        ####.### ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xCC: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.### ..##....
        ..##.### ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xCD: """
        ........ ........ ........ ........ ........ ######## ........
        ######## ........ ........ ........ ........ ........ ........
        ........ ........""",
    0xCE: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ####.### ........
        ####.### ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xCF: """
        ...##... ...##... ...##... ...##... ...##... ######## ........
        ######## ........ ........ ........ ........ ........ ........
        ........ ........""",
    0xD0: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ######## ........ ........ ........ ........ ........ ........
        ........ ........""",
    0xD1: """
        ........ ........ ........ ........ ........ ######## ........
        ######## ...##... ...##... ...##... ...##... ...##... ...##...
        ...##... ...##...""",
    0xD2: """
        ........ ........ ........ ........ ........ ........ ........
        ######## ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xD3: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..###### ........ ........ ........ ........ ........ ........
        ........ ........""",
    0xD4: """
        ...##... ...##... ...##... ...##... ...##... ...##### ...##...
        ...##### ........ ........ ........ ........ ........ ........
        ........ ........""",
    0xD5: """
        ........ ........ ........ ........ ........ ...##### ...##...
        ...##### ...##... ...##... ...##... ...##... ...##... ...##...
        ...##... ...##...""",
    0xD6: """
        ........ ........ ........ ........ ........ ........ ........
        ..###### ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xD7: """
        ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ######## ..##.##. ..##.##. ..##.##. ..##.##. ..##.##. ..##.##.
        ..##.##. ..##.##.""",
    0xD8: """
        ...##... ...##... ...##... ...##... ...##... ######## ...##...
        ######## ...##... ...##... ...##... ...##... ...##... ...##...
        ...##... ...##...""",
}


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


BOX_NOTE = "derived: box drawing built on the font's │ and ─"


def box(code):
    """A BOX16 picture, once the font's │ and ─ are where it expects."""
    def make(gs):
        if (gs.from_font(0xB3)[0] != (0x18,) * 16
                or gs.from_font(0xC4)[0] != (0,) * 7 + (FULL,) + (0,) * 8):
            raise FontError("%s: the double-line pictures do not fit the "
                            "font's │ and ─" % gs.name)
        return art(BOX16[code], 16)
    return make


DERIVED = {
    0x08: (invert(0x07), "derived: inverse of •"),
    0x0A: (invert(0x09), "derived: inverse of ○"),
    0x12: (arrow_both(0x18, 0x19), "derived: upper half of ↑ over lower "
                                   "half of ↓"),
    0x17: (arrow_with_base(0x12), "derived: ↕ with a base line"),
    0xB2: (invert(0xB0), "derived: inverse of ░"),
}
DERIVED.update((code, (box(code), BOX_NOTE)) for code in BOX16)


class GlyphSet:
    """Resolves the glyph of every CP437 code for one font size."""

    def __init__(self, name, font, count, drawn):
        self.name = name
        self.font = font
        self.count = count
        self.height = font.height
        self.drawn = drawn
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
        index = self.font.lookup(ord(CP437[code]))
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
        if code in DERIVED:
            make, how = DERIVED[code]
            return make(self), how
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
    for label, path in (("8x16", font16_path), ("8x8", font8_path)):
        out.append("//   %-4s %s (PSF1)" % (label, path))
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
    out.append('#include "platform/display/font_data.h"')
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


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Generate bluefern's CP437 glyph tables from PSF1 fonts.")
    parser.add_argument("--font16", default=DEFAULT_FONT16,
                        help="8x16 PSF1 font (default: %(default)s)")
    parser.add_argument("--font8", default=DEFAULT_FONT8,
                        help="8x8 PSF1 font (default: %(default)s)")
    parser.add_argument("--output", default=DEFAULT_OUTPUT,
                        help="C++ file to write (default: "
                             "src/platform/display/font_data.cpp)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 if the output file "
                             "differs from what would be written")
    args = parser.parse_args(argv)

    try:
        gs16 = GlyphSet("8x16", load_font(args.font16, 16), 256, DRAWN16)
        gs8 = GlyphSet("8x8", load_font(args.font8, 8), 128, DRAWN8)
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
