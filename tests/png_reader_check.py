#!/usr/bin/env python3
"""The picture checker's PNG reader (tools/make_pictures.py): every filter type a row may
have undone as PNG defines it, and a filter type PNG does not define refused with a message
naming the file and the row, never read as unfiltered."""

import os
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import make_pictures  # noqa: E402


def png(rows, width=2):
    """An 8-bit RGB PNG whose rows are (filter type, filtered bytes)."""
    raw = b"".join(bytes([kind]) + bytes(data) for kind, data in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            make_pictures.png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0,
                                                         0, 0)) +
            make_pictures.png_chunk(b"IDAT", zlib.compress(raw)) +
            make_pictures.png_chunk(b"IEND", b""))


class PngReaderTest(unittest.TestCase):
    def read(self, data):
        with tempfile.NamedTemporaryFile(suffix=".png", delete=False) as f:
            f.write(data)
        try:
            return make_pictures.png_pixels(f.name)
        finally:
            os.unlink(f.name)

    def test_each_filter_type_is_undone(self):
        # Two pixels a row; each row's bytes worked out by hand from the one above it.
        rows = [(0, [10, 20, 30, 40, 50, 60]),  # none
                (1, [1, 2, 3, 4, 5, 6]),        # sub: the byte one pixel left is added
                (2, [1, 1, 1, 1, 1, 1]),        # up: the byte above
                (3, [10] * 6),                  # average of left and above, rounded down
                (4, [0, 0, 0, 1, 1, 1])]        # Paeth: here always the byte above
        expected = [10, 20, 30, 40, 50, 60,
                    1, 2, 3, 5, 7, 9,
                    2, 3, 4, 6, 8, 10,
                    11, 11, 12, 18, 19, 21,
                    11, 11, 12, 19, 20, 22]
        self.assertEqual(self.read(png(rows)), (2, 5, bytes(expected)))

    def test_an_unknown_filter_type_is_refused(self):
        for kind in (5, 255):
            with self.subTest(kind=kind):
                with self.assertRaisesRegex(ValueError, r"row 1 has filter type %d, which PNG "
                                            r"does not define" % kind):
                    self.read(png([(0, [0] * 6), (kind, [0] * 6)]))


if __name__ == "__main__":
    unittest.main()
