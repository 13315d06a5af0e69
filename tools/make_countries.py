#!/usr/bin/env python3
"""Build bluefern's table of country names from Debian's iso-codes.

Reads ISO 3166-1 as the iso-codes package ships it
(/usr/share/iso-codes/json/iso_3166-1.json), its translations (the
iso_3166-1 message catalogues under /usr/share/locale) and the short table of
common names ALIASES below, and writes src/numbers/country_table.cpp: every
way the table lets a Country field name a country as a key, in code page 437
as the phone book holds its text, with the country's alpha-2 code, sorted by
the key's bytes for a binary search; and the folding of each byte of code page
437 that LookupKey in src/numbers/country.cpp applies to a field.

The keys: the alpha-2 and alpha-3 codes, the English name, official name and
common name, the aliases, and each name in every language the catalogues hold
that code page 437 can write once its accents are gone. A translated name that
names two countries (in two languages) names neither; the codes, English names
and aliases come first.

A key is made the same way of a field and of a name (key() below): each
letter's accents dropped and its case folded (NFKD, then Unicode case folding),
dots left out, NULs and hyphens taken as blanks, blanks at the ends dropped and
runs of them made one, and a leading "the " dropped.

Standard library only. The catalogues are read in the order of their paths, so the same
files make the same table. Usage:

  python3 tools/make_countries.py            # write the table
  python3 tools/make_countries.py --check    # exit 1 if it is out of date
"""

import argparse
import gettext
import glob
import hashlib
import json
import os
import sys
import unicodedata

DEFAULT_INPUT = "/usr/share/iso-codes/json/iso_3166-1.json"
DEFAULT_CATALOGUES = "/usr/share/locale/*/LC_MESSAGES/iso_3166-1.mo"
REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(REPO_ROOT, "src", "numbers", "country_table.cpp")
NAME_FIELDS = ("alpha_2", "alpha_3", "name", "official_name", "common_name")
TRANSLATED_FIELDS = ("name", "official_name", "common_name")

# The names people write that none of ISO 3166-1's is: former and short names, a part
# for the whole, and a country's name for itself in a script code page 437 lacks.
ALIASES = {
    "UK": "GB", "Great Britain": "GB", "Britain": "GB", "England": "GB", "Scotland": "GB",
    "Wales": "GB", "Northern Ireland": "GB",
    "America": "US", "United States of America": "US", "U.S. of A.": "US",
    "Holland": "NL",
    "Korea": "KR", "Republic of Korea": "KR",
    "Russia": "RU",
    "Vatican": "VA", "Vatican City": "VA", "Holy See": "VA",
    "Turkey": "TR",
    "Nippon": "JP", "Nihon": "JP",
    "Czech Republic": "CZ",
    "Swaziland": "SZ",
    "Macedonia": "MK",
    "Burma": "MM",
    "Ivory Coast": "CI",
    "Cape Verde": "CV",
    "East Timor": "TL",
    "Persia": "IR",
    "Brunei": "BN",
    "Palestine": "PS",
    "Micronesia": "FM",
    "Zhongguo": "CN",
    "Hellas": "GR", "Ellada": "GR",
    "Rossiya": "RU",
    "Hanguk": "KR", "Hankook": "KR",
}


class TableError(Exception):
    """The input cannot make a table."""


def fold(c):
    """One character as a key holds it: without its accents, its case folded."""
    if c in ".":
        return ""
    if c in "\0-":
        return " "
    decomposed = unicodedata.normalize("NFKD", c)
    return "".join(d for d in decomposed if not unicodedata.combining(d)).casefold()


def folded_byte(b):
    """What LookupKey makes of byte b of code page 437: the bytes of its folded character,
    or b itself where code page 437 cannot write the folded one."""
    try:
        return fold(bytes([b]).decode("cp437")).encode("cp437")
    except UnicodeEncodeError:
        return bytes([b])


def key(text):
    """The key of a text (str), as LookupKey makes it of the same text in code page 437."""
    words = "".join(fold(c) for c in text).split(" ")
    joined = " ".join(w for w in words if w)
    if joined.startswith("the "):
        joined = joined[4:]
    return joined


def build_keys(countries, catalogues):
    """catalogues: (name, GNUTranslations) of each language."""
    keys = {}

    def add_sure(text, code, what):
        try:
            k = key(text).encode("cp437")
        except UnicodeEncodeError:
            raise TableError("%s of %s has a letter code page 437 lacks: %r" % (what, code, text))
        if not k:
            return
        if keys.get(k, code) != code:
            raise TableError("%r names both %s and %s" % (text, keys[k], code))
        keys[k] = code

    codes = set()
    for country in countries:
        code = country.get("alpha_2", "")
        if len(code) != 2 or not code.isascii() or not code.isalpha():
            raise TableError("an entry without a two-letter alpha_2: %r" % country)
        codes.add(code)
        for field in NAME_FIELDS:
            if field in country:
                add_sure(country[field], code, field)
    for alias, code in sorted(ALIASES.items()):
        if code not in codes:
            raise TableError("the alias %r names %s, which ISO 3166-1 lacks" % (alias, code))
        add_sure(alias, code, "the alias")

    translated = {}
    for _, catalogue in catalogues:
        for country in countries:
            for field in TRANSLATED_FIELDS:
                if field not in country:
                    continue
                name = catalogue.gettext(country[field])
                try:
                    k = key(name).encode("cp437")
                except UnicodeEncodeError:
                    continue  # a script the phone book cannot hold
                if k and k not in keys:
                    translated.setdefault(k, set()).add(country["alpha_2"])
    for k, named in translated.items():
        if len(named) == 1:
            keys[k] = named.pop()
    return sorted(keys.items())


def c_string(data):
    """A C++ string literal of bytes, control bytes and bytes above 127 as escapes that no
    digit runs into."""
    out, escaped = [], False
    for b in data:
        c = chr(b)
        if b > 127 or b < 32 or b == 127:
            out.append("\\x%02x" % b)
            escaped = True
            continue
        if escaped and c in "0123456789abcdefABCDEF":
            out.append('" "')
        escaped = False
        out.append("\\" + c if c in '"\\' else c)
    return '"' + "".join(out) + '"'


def render(keys, path, pattern, count, digest):
    lines = [
        "// GENERATED FILE - DO NOT EDIT BY HAND.",
        "//",
        "// Generated by tools/make_countries.py from ISO 3166-1 as Debian's iso-codes ships it",
        "// and its translations (%d catalogues):" % count,
        "//   %s" % path,
        "//   %s" % pattern,
        "//   SHA-256 of them all %s" % digest,
        "// Licence: LGPL 2.1 or later, as iso-codes (see the README's Licence). Regenerate with:",
        "//   python3 tools/make_countries.py",
        "",
        '#include "numbers/country_table.h"',
        "",
        "// clang-format off",
        "namespace bluefern {",
        "",
        "// The keys one after another; kCountryKeys holds where each starts. One text and offsets",
        "// rather than a pointer a key, which the loader would have to fix up at each start.",
        "const char kCountryKeyText[] =",
    ]
    at = 0
    entries = []
    for k, code in keys:
        if len(k) > 255:
            raise TableError("the key %r is longer than the table's 255 bytes" % k)
        lines.append("    %s" % c_string(k))
        entries.append("    {%d, %d, {'%s', '%s'}}," % (at, len(k), code[0], code[1]))
        at += len(k)
    lines += [
        "    ;",
        "",
        "const CountryKey kCountryKeys[] = {",
    ] + entries + [
        "};",
        "",
        "const std::size_t kCountryKeyCount = sizeof kCountryKeys / sizeof kCountryKeys[0];",
        "",
        "const char kFoldedBytes[256][4] = {",
    ]
    for b in range(256):
        lines.append("    %s," % c_string(folded_byte(b)))
    lines += [
        "};",
        "",
        "}  // namespace bluefern",
        "",
    ]
    return "\n".join(lines)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Generate bluefern's table of country names.")
    parser.add_argument("--input", default=DEFAULT_INPUT,
                        help="iso-codes' ISO 3166-1 file (default: %(default)s)")
    parser.add_argument("--catalogues", default=DEFAULT_CATALOGUES,
                        help="iso-codes' translations, a glob (default: %(default)s)")
    parser.add_argument("--output", default=DEFAULT_OUTPUT,
                        help="C++ file to write (default: src/numbers/country_table.cpp)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 if the output file differs from what "
                             "would be written")
    args = parser.parse_args(argv)
    try:
        digest = hashlib.sha256()
        with open(args.input, "rb") as f:
            raw = f.read()
        digest.update(raw)
        countries = json.loads(raw.decode("utf-8"))["3166-1"]
        catalogues = []
        for path in sorted(glob.glob(args.catalogues)):
            with open(path, "rb") as f:
                data = f.read()
            digest.update(data)
            f = open(path, "rb")
            with f:
                catalogues.append((path, gettext.GNUTranslations(f)))
        text = render(build_keys(countries, catalogues), args.input, args.catalogues,
                      len(catalogues), digest.hexdigest())
    except (OSError, ValueError, KeyError, TableError) as e:
        print("make_countries: error: %s" % e, file=sys.stderr)
        return 2
    if args.check:
        try:
            with open(args.output, encoding="utf-8") as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            print("make_countries: %s is out of date: run python3 tools/make_countries.py"
                  % args.output, file=sys.stderr)
            return 1
        return 0
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
