"""The phone book's record layout for the Python tests and benchmarks: ten fields of fixed
width, each padded with blanks, in code page 437, 272 bytes in all, as src/store/ lays them
out (the C++ tests use PhoneRecord itself)."""

NAMES = ["FirstName", "LastName", "Address1", "Address2", "City", "State", "Zip", "Phone",
         "Country", "Comment"]
WIDTHS = [20, 20, 30, 30, 20, 20, 20, 14, 30, 68]
RECORD_BYTES = sum(WIDTHS)
assert RECORD_BYTES == 272


def record(values):
    """The record of these ten field values, each cut to its width and padded with blanks."""
    raw = b""
    for value, width in zip(values, WIDTHS):
        data = value.encode("cp437")[:width]
        raw += data + b" " * (width - len(data))
    return raw


def stored(values):
    """The values as a record keeps them: cut to their widths, without trailing blanks."""
    return [v.encode("cp437")[:w].decode("cp437").rstrip(" ") for v, w in zip(values, WIDTHS)]


def records(data):
    """A phone book's bytes, a record at a time."""
    return [data[i:i + RECORD_BYTES] for i in range(0, len(data), RECORD_BYTES)]
