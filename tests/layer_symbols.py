#!/usr/bin/env python3
"""Check what the object files of the layers above the platform call.

Only src/platform/ may reach the machine. Every other layer's object files may leave
undefined only the symbols of a short allow-list: the C++ library's strings, string streams,
containers, algorithms and exceptions, operator new and delete, the compiler's runtime
helpers, the C library's functions that only compute (memcpy, strlen, toupper...), libcsv's
parser, and what the program's own object files define; and in src/numbers/ alone, the
phone-number library it wraps. Anything else (a system call, stdio,
SDL, the clock, the environment, threads, processes, std::cout) fails with the file and the
symbol named.

Within the platform each large library belongs to one folder: --only-in FOLDER LIBRARY says
that the symbols LIBRARY exports (every one, as nm -D lists them; a linker script's INPUT is
followed) may be used only by objects of sources under FOLDER (src/platform/window/ for SDL,
src/platform/terminal/ for ncurses, terminfo, chafa and GLib), so that the split into
modules stays as the tree shows it.

Usage: layer_symbols.py [--nm NM] [--cxxfilt CXXFILT] [--context MANIFEST]
                        [--only-in FOLDER LIBRARY]... MANIFEST...

A manifest has one object file a line: "LAYER OBJECT [SOURCE]". SOURCE, when missing, is
taken from the object's path (CMake's ".dir/src/store/x.cpp.o" gives src/store/x.cpp).
Objects of a --context manifest are not checked; what they define counts as the program's.
"""

import argparse
import os
import re
import subprocess
import sys

PLATFORM = "platform"

# Undefined symbols that any layer may keep, as regular expressions matched against the
# demangled name (with any return type taken off, and operator names written as "operator@"
# and a word: operator<< is "operator@__", operator new "operator@new").
ALLOWED = [re.compile(pattern) for pattern in [
    # The compiler's runtime: exceptions, static initialisation, stack protection, and the
    # sanitizers' and fuzzer's instrumentation.
    r"__gxx_personality_v0$", r"_Unwind_Resume$", r"__cxa_\w+$", r"__dso_handle$",
    r"_GLOBAL_OFFSET_TABLE_$", r"__stack_chk_fail$", r"__cxxabiv1::",
    r"__(asan|ubsan|lsan|sanitizer|sancov)_\w*$", r"std::terminate\(\)$", r"__dynamic_cast$",
    r"__libc_single_threaded$", r"operator@(new|delete)",
    # The C library's functions that only compute.
    r"(bcmp|mem(cpy|move|set|cmp|chr|rchr)|str(len|nlen|cmp|ncmp|chr|rchr|str|spn|cspn|pbrk))$",
    r"(to(upper|lower)|is(alnum|alpha|digit|xdigit|space|upper|lower|print|punct|cntrl|graph))$",
    r"__ctype_(b|toupper|tolower)_loc$", r"strto(l|ll|ul|ull|d|f|ld)$", r"__errno_location$",
    # Rounding, which the hash tables' sizing calls when clang does not inline it.
    r"(ceil|floor)f?$",
    # The C++ library: strings and the streams over them, containers, algorithms, exceptions.
    r"std::(__cxx11::)?basic_(string|stringbuf|istringstream|ostringstream|stringstream)<",
    r"std::(basic_ostream|basic_istream|basic_ios|basic_streambuf)<", r"std::(ostream|istream)::",
    r"std::ios_base::(Init::|ios_base\(\)|~ios_base\(\))",
    r"std::(__ostream_insert|__istream_extract|getline)<",
    r"std::operator@", r"std::__throw_\w+\(", r"std::__glibcxx_assert_fail\(",
    r"std::_Rb_tree_\w+\(", r"std::__detail::(_Prime_rehash_policy|_List_node_base)::",
    r"std::(_Hash_bytes|_Fnv_hash_bytes)\(", r"std::(to_chars|from_chars)\(", r"std::nothrow$",
    r"std::(exception|bad_alloc|bad_array_new_length|bad_cast|bad_typeid|bad_function_call|"
    r"bad_optional_access|bad_variant_access|bad_any_cast|logic_error|domain_error|"
    r"invalid_argument|length_error|out_of_range|runtime_error|range_error|overflow_error|"
    r"underflow_error|nested_exception|regex_error)(::|$)",
    # The classic locale that <regex> and the streams use (not a locale named by the user's
    # environment: std::locale(const char*) stays out).
    r"std::locale::(locale\(\)|locale\(std::locale const&\)|~locale\(\)|classic\(\)|"
    r"operator@|id::_M_id\(\) const)", r"std::(ctype|__cxx11::collate)<char>(::|$)",
    r"std::locale::facet(::|$)",
    r"std::(use_facet|has_facet)<",
    # libcsv's parser and its writer into a buffer (not csv_fwrite), which work on the bytes
    # they are given.
    r"csv_(init|free|fini|parse|error|strerror|write|write2|set_\w+)$",
]]

# Libraries that one layer is made to wrap, allowed there alone: src/numbers/ is the
# phone-number library (libphonenumber, which computes from metadata compiled into it) and the
# protocol-buffer code that its number type inlines.
LAYER_ALLOWED = {
    "numbers": [re.compile(pattern) for pattern in [
        r"i18n::phonenumbers::(PhoneNumber|PhoneNumberUtil)(::|$)",
        r"google::protobuf::(Arena|internal::ArenaStringPtr)(::|$)",
    ]],
}

SPECIAL_PREFIX = re.compile(
    r"^(vtable for |typeinfo for |typeinfo name for |VTT for |construction vtable for |"
    r"guard variable for |non-virtual thunk to |virtual thunk to |covariant return thunk to )")
OPERATOR = re.compile(r"\boperator(<<=|>>=|<=>|<<|>>|<=|>=|->\*|->|\(\)|\[\]|==|!=|<|>|"
                      r" new\[\]| delete\[\]| new| delete|[^\s(<]+)")


def entity(demangled):
    """The demangled name without a function template's return type: what the rules match."""
    name = SPECIAL_PREFIX.sub("", demangled)
    name = name.replace("(anonymous namespace)", "{anonymous}")
    # Operator names hold brackets of their own: written as a word, they cannot upset the count.
    name = OPERATOR.sub(lambda m: "operator@" + re.sub(r"\W", "_", m.group(1).strip()), name)
    # The return type ends at the last blank outside <> and () before the parameter list.
    depth, cut = 0, 0
    for i, c in enumerate(name):
        if c in "<(":
            if c == "(" and depth == 0:
                break
            depth += 1
        elif c in ">)":
            depth -= 1
        elif c == " " and depth == 0 and not name[i + 1:i + 2] == "<":
            cut = i + 1
    return name[cut:]


def allowed(layer, demangled):
    """Whether code of layer may leave this symbol (demangled) undefined: the allow-list."""
    return any(rule.match(entity(demangled)) for rule in ALLOWED + LAYER_ALLOWED.get(layer, []))


def read_manifest(path):
    objects = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            layer, obj = words[0], words[1]
            if len(words) > 2:
                source = words[2]
            else:
                found = re.search(r"\.dir/(.*)\.o$", obj)
                source = os.path.normpath(found.group(1)) if found else obj
            objects.append((layer, obj, source))
    return objects


def symbols(nm, objects):
    """For each object file, its (undefined, defined) mangled names, from one run of nm."""
    tables = {obj: ([], []) for obj in objects}
    out = subprocess.run([nm, "-P", "-A", *objects], check=True, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        obj, _, rest = line.rpartition(": ")
        words = rest.split()
        if obj not in tables or len(words) < 2:
            continue
        undefined, defined = tables[obj]
        (undefined if words[1] in ("U", "w", "v") else defined).append(words[0])
    return tables


def library_files(path):
    """The shared objects that path stands for: itself, or what a linker script (Debian's
    libncursesw.so is "INPUT(libncursesw.so.6 -ltinfo)") names, looked for beside it."""
    with open(path, "rb") as f:
        if f.read(4) == b"\x7fELF":
            return [path]
    with open(path, errors="replace") as f:
        script = f.read()
    folder = os.path.dirname(path)
    files = []
    for group in re.findall(r"(?:INPUT|GROUP|AS_NEEDED)\s*\(([^()]*)\)", script):
        for word in group.split():
            name = "lib%s.so" % word[2:] if word.startswith("-l") else word
            found = name if os.path.isabs(name) else os.path.join(folder, name)
            if os.path.exists(found):
                files.extend(library_files(found))
    if not files:
        sys.exit("%s: neither a shared object nor a linker script naming one" % path)
    return files


def folder_symbols(nm, only_in):
    """For each symbol that one folder's libraries export: (that folder, the library)."""
    owners = {}
    for folder, library in only_in:
        if not folder.endswith("/"):
            folder += "/"
        for path in library_files(library):
            out = subprocess.run([nm, "-D", "-P", "--defined-only", path], check=True,
                                 capture_output=True, text=True).stdout
            for line in out.splitlines():
                words = line.split()
                if len(words) >= 2 and words[1] not in ("U", "w", "v"):
                    owners[words[0].split("@")[0]] = (folder, os.path.basename(path))
    return owners


def demangle(cxxfilt, names):
    if not names:
        return {}
    out = subprocess.run([cxxfilt], input="\n".join(names) + "\n", check=True,
                         capture_output=True, text=True).stdout.splitlines()
    return dict(zip(names, out))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--cxxfilt", default="c++filt")
    parser.add_argument("--context", action="append", default=[])
    parser.add_argument("--only-in", nargs=2, action="append", default=[],
                        metavar=("FOLDER", "LIBRARY"))
    parser.add_argument("manifests", nargs="+")
    args = parser.parse_args()

    checked = [o for m in args.manifests for o in read_manifest(m)]
    context = [o for m in args.context for o in read_manifest(m)]
    tables = symbols(args.nm, sorted({obj for _, obj, _ in checked + context}))
    own = {name for undefined, defined in tables.values() for name in defined}
    names = demangle(args.cxxfilt, sorted({n for u, d in tables.values() for n in u}))
    owners = folder_symbols(args.nm, args.only_in)

    faults = []
    for layer, obj, source in checked:
        for name in tables[obj][0]:
            shown = names.get(name, name)
            if name in owners:
                folder, library = owners[name]
                if not source.startswith(folder):
                    faults.append("%s (%s): uses %s, which only %s may use (%s)" %
                                  (source, obj, shown, folder, library))
                continue
            if layer == PLATFORM:
                continue
            if name in own and entity(shown).startswith("bluefern::"):
                continue
            if allowed(layer, shown):
                continue
            faults.append("%s (%s): uses %s, which only src/platform/ may use" %
                          (source, obj, shown))
    for fault in faults:
        print(fault)
    if faults:
        print("%d use(s) past the platform or past a library's folder: move each behind the "
              "interface of the platform or of that folder, or add a library that only computes "
              "to the allow-list of %s" % (len(faults), sys.argv[0]))
        return 1
    print("layer symbols: %d object files above the platform call only what they may, and "
          "the %d libraries of %s are used there alone" %
          (sum(1 for layer, _, _ in checked if layer != PLATFORM),
           len({library for folder, library in owners.values()}),
           " and ".join(sorted({folder for folder, library in owners.values()}))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
