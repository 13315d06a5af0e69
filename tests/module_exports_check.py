#!/usr/bin/env python3
"""Checks that the program exports to its modules exactly what they need of it.

The program is linked with a list of the symbols it exports (src/platform/module_exports.list,
given to the linker with --dynamic-list). A module that needs one of the program's own
symbols missing from it cannot be loaded; one on it that no module needs widens the boundary
for nothing. Both fail here, with the lines to change; and so does a program that exports
more of its own code than the list says (the linker told to export everything).

And the boundary does not change unnoticed: its fingerprint (the list, and the code of the
headers that both a module's sources and the program's include) is recorded beside
kModuleInterface in src/platform/modules.h; a change of either fails here until the interface
is raised and the new fingerprint recorded.

Usage: module_exports_check.py [--nm NM] [--cxxfilt CXXFILT] --program PROGRAM
                               --core LIBRARY --list LIST --source-dir DIR
                               [--module-source FILE]... MODULE...
"""

import argparse
import glob
import hashlib
import os
import re
import subprocess
import sys

DEFINED = set("TDRB")  # strong definitions; weak ones (W V) may come from any library


def nm(tool, *args):
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


def listed(path):
    text = re.sub(r"/\*.*?\*/", "", open(path).read(), flags=re.S)
    return {word for word in re.findall(r"[\w.$]+(?=\s*;)", text)}


INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
RECORDED = re.compile(r"kModuleInterface = (\d+);\s*// boundary ([0-9a-f]+)")


def closure(src, sources):
    """The project's headers that sources include, directly or through other headers."""
    seen, todo = set(), list(sources)
    while todo:
        with open(todo.pop()) as f:
            for header in INCLUDE.findall(f.read()):
                path = os.path.join(src, header)
                if header not in seen and os.path.exists(path):
                    seen.add(header)
                    todo.append(path)
    return seen


def fingerprint(src, list_path, module_sources):
    """The boundary's fingerprint: what the list exports, and the code (comments and layout
    aside) of the headers that the modules' sources and the program's sources share."""
    module_sources = {os.path.abspath(p) for p in module_sources}
    program_sources = [p for p in glob.glob(os.path.join(src, "**", "*.cpp"), recursive=True)
                       if os.path.abspath(p) not in module_sources]
    shared = sorted(closure(src, module_sources) & closure(src, program_sources))
    digest = hashlib.sha256()
    digest.update(" ".join(sorted(listed(list_path))).encode())
    for header in shared:
        with open(os.path.join(src, header)) as f:
            # The interface's own number is not part of what it numbers.
            code = re.sub(r"//[^\n]*", "", f.read())
            code = re.sub(r"kModuleInterface = \d+;", "kModuleInterface = N;", code)
        digest.update(("\n" + header + "\n" + " ".join(code.split())).encode())
    return digest.hexdigest()[:16], shared


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--cxxfilt", default="c++filt")
    parser.add_argument("--program", required=True)
    parser.add_argument("--core", required=True)
    parser.add_argument("--list", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--module-source", action="append", default=[])
    parser.add_argument("modules", nargs="+")
    args = parser.parse_args()

    own = set()  # what the program's own code defines
    for line in nm(args.nm, "-P", "-A", "--defined-only", args.core).splitlines():
        words = line.rpartition(": ")[2].split()
        if len(words) >= 2 and words[1] in DEFINED:
            own.add(words[0])
    needs = {}  # the program's symbols each module leaves undefined
    for module in args.modules:
        for line in nm(args.nm, "-D", "-P", "--undefined-only", module).splitlines():
            name = line.split()[0].split("@")[0]
            if name in own:
                needs.setdefault(name, []).append(os.path.basename(module))
    exported = {line.split()[0].split("@")[0]
                for line in nm(args.nm, "-D", "-P", "--defined-only", args.program).splitlines()}
    on_list = listed(args.list)

    names = sorted(set(needs) | on_list | (exported & own))
    shown = dict(zip(names, subprocess.run([args.cxxfilt], input="\n".join(names) + "\n",
                                           check=True, capture_output=True,
                                           text=True).stdout.splitlines()))
    faults = []
    for name in sorted(set(needs) - on_list):
        faults.append("%s need(s) %s, which the program does not export: add to %s:\n"
                      "  /* %s */\n  %s;" % (", ".join(needs[name]), shown[name], args.list,
                                             shown[name], name))
    for name in sorted(on_list - set(needs)):
        faults.append("no module needs %s: take its lines out of %s" % (shown[name], args.list))
    for name in sorted(on_list & set(needs) - exported):
        faults.append("%s is listed, but the program does not export it: is %s given to the "
                      "linker (--dynamic-list)?" % (shown[name], args.list))
    for name in sorted((exported & own) - on_list):
        faults.append("the program exports %s, which is not listed: only the list may be "
                      "exported (no --export-dynamic)" % shown[name])
    src = os.path.join(args.source_dir, "src")
    now, shared = fingerprint(src, args.list, args.module_source)
    with open(os.path.join(src, "platform", "modules.h")) as f:
        recorded = RECORDED.search(f.read())
    if not recorded:
        faults.append("src/platform/modules.h records no boundary fingerprint: write "
                      "'inline constexpr int kModuleInterface = N;  // boundary %s'" % now)
    elif recorded.group(2) != now:
        faults.append("the boundary between the program and its modules changed (%s, or one "
                      "of %s): raise kModuleInterface in src/platform/modules.h to %d and "
                      "record its new fingerprint: "
                      "'inline constexpr int kModuleInterface = %d;  // boundary %s'" %
                      (args.list, ", ".join(shared), int(recorded.group(1)) + 1,
                       int(recorded.group(1)) + 1, now))
    for fault in faults:
        print(fault)
    if faults:
        print("%d fault(s) in what the program exports to its modules; a change of the list "
              "is a change of the modules' interface: raise kModuleInterface "
              "(src/platform/modules.h)" % len(faults))
        return 1
    print("module exports: the program exports the %d symbols of its own that %d modules need, "
          "and no other; the boundary is interface %s" %
          (len(on_list), len(args.modules), recorded.group(1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
