#!/usr/bin/env python3
"""Reads what bluefern --export writes with parsers that share no code with it: vobject for
vCard 4.0 and 3.0, Python's csv module for CSV, khard for a vdir. The type of number that
starts an entry's Comment is the TEL's TYPE (and Apple's label, where the words are not the
version's TYPEs), the rest of Comment the NOTE. The phone book is made here with Python's own
code page 437 codec. Exit 77 (skipped) when vobject or khard is not installed."""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile

from record_layout import NAMES, RECORD_BYTES, record, stored

try:
    import vobject
except ImportError:
    print("python3-vobject is not installed (make deps installs it)")
    sys.exit(77)
if not shutil.which("khard"):
    print("khard is not installed (make deps installs it)")
    sys.exit(77)

ENTRIES = [
    ["Jürgen", "Müller", "Gartenweg 3", "Hinterhaus", "Köln", "NRW", "50667", "+49 171 55501",
     "Deutschland", "Met at the fair; call after 6, not before"],
    ["Smith, Jr.", 'O"Brien', "12 Back\\Lane", "", "Leeds", "", "LS1", "555-0100", "UK",
     "é" * 20 + " long enough that every writer must fold the line ñ ñ ñ"],
    ["", "Only", "", "", "", "", "", "", "", ""],
    ["αß", "", "", "", "", "", "", "", "", "Greek letters"],
    ["Kim", "Lee", "", "", "", "", "", "555-0101", "", "cell; night shifts"],
    ["Bo", "Roe", "", "", "", "", "", "555-0102", "", "business fax"],
    ["Cy", "Doe", "", "", "", "", "", "555-0103", "", "home 2; spare, or not"],
    ["", "", "", "", "", "", "", "555-0104", "", "pager"],
]
# The TEL's TYPE values (version 4.0, 3.0; as vobject gives them, in small letters), its
# label, and the NOTE that an entry's Comment gives, by the entry's place in ENTRIES.
TYPED = {
    4: (["cell"], ["cell"], None, "night shifts"),
    5: (["work", "fax"], ["work", "fax"], "business fax", ""),
    6: (["home"], ["home"], "home 2", "spare, or not"),
    7: (["pager"], ["pager"], None, ""),
}


def main():
    binary = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "VEDIROZ.DAT"), "wb") as book:
            for values in ENTRIES:
                book.write(record(values))
            book.write(b"\0" * RECORD_BYTES)  # an empty entry: skipped
        for args in (["--export", "out4.vcf"], ["--export", "out3.vcf", "--vcard-version", "3.0"],
                     ["--export", "out.csv"]):
            subprocess.run([binary] + args, cwd=work, check=True)
        stdout = subprocess.run([binary, "--export", "-"], cwd=work, check=True,
                                capture_output=True).stdout
        want = [stored(v) for v in ENTRIES]

        for name, version in (("out4.vcf", "4.0"), ("out3.vcf", "3.0")):
            with open(os.path.join(work, name), encoding="utf-8", newline="") as f:
                cards = list(vobject.readComponents(f.read()))
            if len(cards) != len(want):
                failures.append(f"{name}: {len(cards)} cards for {len(want)} entries")
                continue
            for card, fields in zip(cards, want):
                got = {"version": card.version.value, "FirstName": card.n.value.given,
                       "LastName": card.n.value.family}
                wanted = {"version": version, "FirstName": fields[0], "LastName": fields[1]}
                if hasattr(card, "adr"):
                    a = card.adr.value
                    got.update(Address1=a.street, Address2=a.extended, City=a.city,
                               State=a.region, Zip=a.code, Country=a.country)
                    wanted.update(zip(NAMES[2:7], fields[2:7]))
                    wanted["Country"] = fields[8]
                got["Phone"] = card.tel.value if hasattr(card, "tel") else ""
                wanted["Phone"] = fields[7]
                got["Comment"] = card.note.value if hasattr(card, "note") else ""
                wanted["Comment"] = fields[9]
                # A nameless entry is shown by its number.
                got["FN"] = card.fn.value
                wanted["FN"] = " ".join(v for v in fields[:2] if v) or fields[7]
                number = ENTRIES.index(next(e for e in ENTRIES if stored(e) == fields))
                if number in TYPED:
                    types4, types3, label, note = TYPED[number]
                    got["TYPE"] = [t.lower() for t in card.tel.params.get("TYPE", [])]
                    wanted["TYPE"] = types4 if version == "4.0" else types3
                    labels = [l for l in card.contents.get("x-ablabel", [])
                              if l.group == card.tel.group]
                    got["label"] = labels[0].value if card.tel.group and labels else None
                    wanted["label"] = label
                    wanted["Comment"] = note
                if got != wanted:
                    failures.append(f"{name}: read {got}, wanted {wanted}")
            with open(os.path.join(work, name), "rb") as f:
                for line in f.read().split(b"\r\n"):
                    if len(line) > 75:
                        failures.append(f"{name}: a line of {len(line)} bytes: {line!r}")

        with open(os.path.join(work, "out.csv"), "rb") as f:
            data = f.read()
        if data != stdout:
            failures.append("--export - wrote other bytes than --export out.csv")
        # khard reads a vdir of the entries with the types of their numbers.
        subprocess.run([binary, "--export", "book/"], cwd=work, check=True,
                       capture_output=True)
        conf = os.path.join(work, "khard.conf")
        with open(conf, "w") as f:
            f.write("[addressbooks]\n[[book]]\npath = %s\n[general]\neditor = /bin/true\n"
                    "merge_editor = /bin/true\n" % os.path.join(work, "book"))
        phones = subprocess.run(["khard", "-c", conf, "phone", "--parsable"], check=True,
                                capture_output=True, text=True).stdout
        for number, (types4, _, label, _) in TYPED.items():
            values = ENTRIES[number]
            name = " ".join(v for v in values[:2] if v) or values[7]
            shown = ", ".join(([label] if label else []) + types4)
            if "%s\t%s\t%s\n" % (values[7], name, shown) not in phones:
                failures.append("khard phone lacks %r, %r, %r: %s" % (values[7], name, shown,
                                                                      phones))
        rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
        if rows[0] != NAMES:
            failures.append(f"CSV header {rows[0]}")
        if rows[1:] != want:
            failures.append(f"CSV rows {rows[1:]}, wanted {want}")
    for failure in failures:
        print(failure)
    if not failures:
        print("the export reads back the same through vobject (4.0, 3.0), csv and khard, "
              "with the types of the numbers")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
