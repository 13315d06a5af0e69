#!/usr/bin/env python3
"""Proves that the layer rules bite, each case for its own reason.

Each case is a small source file compiled as code of one layer, as the build compiles it.
An include that points up the layer graph must stop the compiler with the static_assert of
src/layers.h; a call past the platform must compile and then fail the layer symbol check
(tests/layer_symbols.py) with a message naming the file and the symbol; code that keeps the
rules (every standard header included, the platform's interface called) must pass both, so
that neither check can pass by refusing everything. Within the platform, a module's library
called from another folder fails the symbol check too (the --only-in pairs are handed to
it), and called from its own folder passes. The cases run in parallel.

The allow-list, against everything the C library exports: it takes only the functions that
compute (C_LIBRARY_ALLOWED) and refuses every other.

And the include rule misses no header: each is compiled on its own, by its own source file,
which includes it first, or by a check file of the build (CHECKED_HEADERS lists those).

Usage: layering_check.py --compiler CXX --source-dir DIR --manifest LAYER_OBJECTS
                         --checked-headers CHECKED_HEADERS
                         [--flag FLAG]... [--nm NM] [--cxxfilt CXXFILT] [--jobs N]
                         [--only-in FOLDER LIBRARY]...
"""

import argparse
import concurrent.futures
import glob
import os
import subprocess
import sys
import tempfile

UPWARD = "this #include points up the layer graph"

# Every header of the C++ standard library (C++20, as GCC 12 ships it).
STANDARD_HEADERS = """
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution filesystem format forward_list fstream functional future initializer_list
iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource
mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
""".split()
# <format> is not in GCC 12; the rest must be includable everywhere.
STANDARD_HEADERS.remove("format")


PHONE_NUMBER_CALL = ("#include <phonenumbers/phonenumberutil.h>\n"
                     "bool f() { return i18n::phonenumbers::PhoneNumberUtil::GetInstance(); }")


def case(name, layer, expect, code, says=None, folder=None):
    """folder: the probe's subfolder of its layer's ("display" for src/platform/display/)."""
    return {"name": name, "layer": layer, "expect": expect, "code": code, "says": says,
            "folder": folder}


SDL_CALL = "#include <SDL.h>\nint f() { return SDL_Init(0); }"
CURSES_CALL = "#include <curses.h>\nvoid f() { initscr(); }"
TERMINFO_CALL = "#include <term.h>\nint f() { return setupterm(nullptr, 1, nullptr); }"
CHAFA_CALL = "#include <chafa.h>\nvoid f() { chafa_term_db_get_default(); }"
GLIB_CALL = "#include <glib.h>\nvoid f(void* p) { g_free(p); }"
ONLY_WINDOW = "which only src/platform/window/ may use"
ONLY_TERMINAL = "which only src/platform/terminal/ may use"


CASES = [
    # Upward includes: the compiler stops with the static_assert's words.
    case("toolkit includes store", "toolkit", "include", '#include "store/phone_book.h"', UPWARD),
    case("store includes toolkit", "store", "include", '#include "toolkit/panel.h"', UPWARD),
    case("modem includes form", "modem", "include", '#include "form/record_form.h"', UPWARD),
    case("form includes main", "form", "include", '#include "main/main_screen.h"', UPWARD),
    case("platform includes toolkit", "platform", "include", '#include "toolkit/text.h"', UPWARD),
    case("form includes store and toolkit", "form", "pass",
         '#include "store/phone_book.h"\n#include "toolkit/field_cycle.h"'),
    case("main includes form", "main", "pass", '#include "form/record_form.h"'),
    # The machine, outside the platform: the symbol check names the file and the symbol.
    case("fdopen", "store", "symbol",
         "#include <cstdio>\nstd::FILE* f(int fd) { return fdopen(fd, \"r\"); }", "uses fdopen"),
    case("opendir", "store", "symbol",
         "#include <dirent.h>\nbool f() { return opendir(\".\") != nullptr; }", "uses opendir"),
    case("posix_spawn", "store", "symbol",
         "#include <spawn.h>\nint f(pid_t* p, char** a) {\n"
         "  return posix_spawn(p, \"/bin/true\", nullptr, nullptr, a, nullptr);\n}",
         "uses posix_spawn"),
    case("random_device", "store", "symbol",
         "#include <random>\nunsigned f() { std::random_device r; return r(); }",
         "uses std::random_device::"),
    case("abort", "store", "symbol", "#include <cstdlib>\nvoid f() { std::abort(); }",
         "uses abort"),
    case("fputs to stdout", "store", "symbol",
         "#include <cstdio>\nvoid f() { std::fputs(\"entries\", stdout); }", "uses stdout"),
    case("time", "store", "symbol", "#include <ctime>\nlong f() { return std::time(nullptr); }",
         "uses time"),
    case("steady clock", "form", "symbol",
         "#include <chrono>\nauto f() { return std::chrono::steady_clock::now(); }",
         "uses std::chrono::"),
    case("thread", "toolkit", "symbol",
         "#include <thread>\nvoid f() { std::thread([] {}).join(); }", "uses std::thread::"),
    case("sleep", "toolkit", "symbol",
         "#include <chrono>\n#include <thread>\n"
         "void f() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }",
         "uses nanosleep"),
    case("filesystem", "main", "symbol",
         "#include <filesystem>\nbool f() { return std::filesystem::exists(\"x\"); }",
         "uses std::filesystem::"),
    case("ofstream", "exchange", "symbol",
         "#include <fstream>\nvoid f() { std::ofstream out(\"x\"); out << 1; }",
         "uses std::basic_ofstream"),
    case("unlink", "reports", "symbol",
         "#include <unistd.h>\nint f() { return unlink(\"x\"); }", "uses unlink"),
    case("getenv", "main", "symbol",
         "#include <cstdlib>\nbool f() { return std::getenv(\"HOME\") != nullptr; }",
         "uses getenv"),
    case("cerr", "modem", "symbol",
         "#include <iostream>\nvoid f() { std::cerr << \"dialing\\n\"; }", "uses std::cerr"),
    case("SDL", "main", "symbol", "#include <SDL.h>\nint f() { return SDL_Init(0); }",
         "uses SDL_Init"),
    # The phone-number library belongs to src/numbers/, which wraps it, and to no other layer.
    case("phone-number library outside numbers", "reports", "symbol", PHONE_NUMBER_CALL,
         "uses i18n::phonenumbers::PhoneNumberUtil::GetInstance()"),
    case("phone-number library in numbers", "numbers", "pass", PHONE_NUMBER_CALL),
    # Each module's libraries belong to its folder of the platform, and to no other.
    case("SDL in platform/display", "platform", "symbol", SDL_CALL,
         "uses SDL_Init, " + ONLY_WINDOW, "display"),
    case("SDL in platform/terminal", "platform", "symbol", SDL_CALL,
         "uses SDL_Init, " + ONLY_WINDOW, "terminal"),
    case("ncurses in platform/files", "platform", "symbol", CURSES_CALL,
         "uses initscr, " + ONLY_TERMINAL, "files"),
    case("terminfo in the platform folder", "platform", "symbol", TERMINFO_CALL,
         "uses setupterm, " + ONLY_TERMINAL),
    case("chafa in platform/window", "platform", "symbol", CHAFA_CALL,
         "uses chafa_term_db_get_default, " + ONLY_TERMINAL, "window"),
    case("GLib in platform/display", "platform", "symbol", GLIB_CALL,
         "uses g_free, " + ONLY_TERMINAL, "display"),
    case("SDL in platform/window", "platform", "pass", SDL_CALL, folder="window"),
    case("ncurses, terminfo, chafa and GLib in platform/terminal", "platform", "pass",
         "\n".join([CURSES_CALL, TERMINFO_CALL.replace("f()", "g()"),
                    CHAFA_CALL.replace("f()", "h()"), GLIB_CALL]), folder="terminal"),
    # Keeping the rules: every standard header, names the old macros took away, the containers
    # and algorithms, and the platform's own interface.
    case("standard library and the platform", "store", "pass",
         "".join("#include <%s>\n" % h for h in STANDARD_HEADERS) +
         '#include "platform/files/files.h"\n'
         "namespace probe {\n"
         "struct Clock { long time = 0; bool open = false; };\n"
         "int remove(int kill) { return kill; }\n"
         "std::vector<std::string> exit(bluefern::Files& files) {\n"
         "  std::vector<std::string> lines = files.ReadLines(\"VMODEM.DAT\");\n"
         "  std::sort(lines.begin(), lines.end());\n"
         "  std::map<std::string, int> thread{{\"a\", remove(1)}};\n"
         "  std::ostringstream out;\n"
         "  out << std::setw(4) << thread.size();\n"
         "  lines.push_back(out.str());\n"
         "  if (lines.empty()) throw std::runtime_error(\"no lines\");\n"
         "  return lines;\n"
         "}\n"
         "}  // namespace probe\n"),
]


# Of all that the C library (and its maths library) exports, exactly these may be left
# undefined above the platform: they only compute, or belong to the compiler's runtime
# (exceptions, static initialisation, stack protection). Every other export (a system call,
# stdio, the clock, the environment, a locale's text, strerror, strftime...) the allow-list
# must refuse: a pattern widened by mistake (str... for every str function) lets one in.
C_LIBRARY_ALLOWED = set("""
__ctype_b_loc __ctype_tolower_loc __ctype_toupper_loc __cxa_at_quick_exit __cxa_atexit
__cxa_finalize __cxa_thread_atexit_impl __errno_location __libc_single_threaded
__stack_chk_fail bcmp ceil ceilf floor floorf isalnum isalpha iscntrl isdigit isgraph islower
isprint ispunct isspace isupper isxdigit memchr memcmp memcpy memmove memrchr memset strchr
strcmp strcspn strlen strncmp strnlen strpbrk strrchr strspn strstr strtod strtof strtol
strtold strtoll strtoul strtoull tolower toupper
""".split())


def c_library_exports(compiler, nm):
    """The functions and data that libc.so.6 and libm.so.6 define, without their versions."""
    names = set()
    for library in ("libc.so.6", "libm.so.6"):
        path = subprocess.run([compiler, "-print-file-name=" + library], capture_output=True,
                              text=True, check=True).stdout.strip()
        listed = subprocess.run([nm, "-D", "--defined-only", path], capture_output=True,
                                text=True, check=True).stdout
        for line in listed.splitlines():
            words = line.split()
            if len(words) == 3 and words[1] in "TtWwiDdBbVvRr":
                names.add(words[2].split("@")[0])
    return names


def allow_list_problems(compiler, nm):
    """What the allow-list lets in of the C library beyond C_LIBRARY_ALLOWED, or refuses of it."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import layer_symbols
    exports = c_library_exports(compiler, nm)
    if len(exports) < 1000:
        return ["read only %d exports of the C library: is it libc.so.6?" % len(exports)]
    let_in = {name for name in exports if layer_symbols.allowed("store", name)}
    problems = ["the allow-list lets in %s, which the C library exports and only src/platform/ "
                "may use (or, if it only computes, add it to C_LIBRARY_ALLOWED)" % name
                for name in sorted(let_in - C_LIBRARY_ALLOWED)]
    problems += ["the allow-list refuses %s, which only computes" % name
                 for name in sorted((C_LIBRARY_ALLOWED & exports) - let_in)]
    return problems


def run_case(c, args, top):
    """None when the case came out as expected, else what went wrong."""
    folder = os.path.join(top, c["name"].replace(" ", "_").replace("/", "_").replace(",", ""))
    source_name = "src/%s/%sprobe.cpp" % (c["layer"], c["folder"] + "/" if c["folder"] else "")
    source = os.path.join(folder, source_name)
    os.makedirs(os.path.dirname(source))
    with open(source, "w") as f:
        f.write(c["code"] + "\n")
    layer = "k" + c["layer"].capitalize()
    obj = os.path.join(folder, "probe.o")
    compile_command = [args.compiler, *args.flag, "-I", os.path.join(args.source_dir, "src"),
                       "-DBLUEFERN_LAYER=" + layer, "-c", source, "-o", obj]
    compiled = subprocess.run(compile_command, capture_output=True, text=True)
    said = compiled.stdout + compiled.stderr
    if c["expect"] == "include":
        if compiled.returncode == 0:
            return "compiled, but must stop the build"
        return None if c["says"] in said else "stopped the build for another reason:\n" + said
    if compiled.returncode != 0:
        return "did not compile:\n" + said
    manifest = os.path.join(folder, "manifest.txt")
    with open(manifest, "w") as f:
        f.write("%s %s %s\n" % (c["layer"], obj, source_name))
    only_in = [word for pair in args.only_in for word in ["--only-in", *pair]]
    checked = subprocess.run([sys.executable, args.checker, "--nm", args.nm, "--cxxfilt",
                              args.cxxfilt, "--context", args.manifest, *only_in, manifest],
                             capture_output=True, text=True)
    said = checked.stdout + checked.stderr
    if c["expect"] == "pass":
        return None if checked.returncode == 0 else "failed the symbol check:\n" + said
    if checked.returncode == 0:
        return "passed the symbol check, but must fail it"
    wanted = "%s (%s): %s" % (source_name, obj, c["says"])
    return None if wanted in said else "failed the symbol check without '%s':\n%s" % (wanted, said)


def headers_compiled_nowhere(source_dir, checked_list):
    """Headers that neither their own source file (including them first) nor a check file
    compiles on their own."""
    with open(checked_list) as f:
        checked = {line.strip() for line in f if line.strip()}
    src = os.path.join(source_dir, "src")
    missing = []
    for path in sorted(glob.glob(os.path.join(src, "*", "**", "*.h"), recursive=True)):
        header = os.path.relpath(path, src)
        own = path[:-2] + ".cpp"
        first = None
        if os.path.exists(own):
            with open(own) as f:
                first = next((line.strip() for line in f if line.startswith("#include")), None)
        if first != '#include "%s"' % header and header not in checked:
            missing.append(header)
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--checked-headers", required=True)
    parser.add_argument("--flag", action="append", default=[])
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--cxxfilt", default="c++filt")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only-in", nargs=2, action="append", default=[],
                        metavar=("FOLDER", "LIBRARY"))
    args = parser.parse_args()
    args.checker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layer_symbols.py")

    with tempfile.TemporaryDirectory(prefix="bluefern-layering-") as top:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            results = list(pool.map(lambda c: run_case(c, args, top), CASES))
    failed = 0
    for header in headers_compiled_nowhere(args.source_dir, args.checked_headers):
        failed += 1
        print("src/%s is compiled on its own nowhere: its source file must include it first, "
              "or the build compile a check of it (re-run cmake)" % header)
    for problem in allow_list_problems(args.compiler, args.nm):
        failed += 1
        print(problem)
    for c, problem in zip(CASES, results):
        if problem:
            failed += 1
            print("%s (%s, as code of src/%s/): %s" % (c["name"], c["expect"], c["layer"], problem))
    if failed:
        print("%d thing(s) wrong with the layer rules (%d cases, and every header)" %
              (failed, len(CASES)))
        return 1
    print("layer rules hold: %d cases, every header is compiled on its own, and the allow-list "
          "takes of the C library only what computes" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
