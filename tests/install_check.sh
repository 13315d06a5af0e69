#!/usr/bin/env bash
# Installs the build into a staging directory as a packager would (DESTDIR and a prefix),
# checks that every listed file is there, that the program links no SDL and finds its window
# module beside it (and says so in one line when the module is missing or foreign, or when the
# phone-number module is missing), that the manual page renders without warnings, that the
# icon is a 64 x 64 PNG, that the desktop entry and the AppStream metainfo pass their
# validators and agree with each other, the program and the screenshots, and that the
# installed program runs the desktop entry's command line (headless), keeping its phone book
# in the user's data directory.
# Usage: install_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/shell_test.sh"
build=$1
source_dir=$2
stage=$(mktemp -d)
at_exit 'rm -rf "$stage"'
prefix=/opt/bluefern-check
DESTDIR="$stage/root" cmake --install "$build" --prefix "$prefix" >/dev/null
root="$stage/root$prefix"

for file in bin/bluefern lib/bluefern/window.so lib/bluefern/terminal.so lib/bluefern/numbers.so \
            share/man/man1/bluefern.1.gz \
            share/applications/bluefern.desktop share/icons/hicolor/64x64/apps/bluefern.png \
            share/doc/bluefern/README.md share/doc/bluefern/changelog.gz \
            share/doc/bluefern/copyright share/bash-completion/completions/bluefern; do
  test -f "$root/$file" || fail "not installed: $file"
done
test -x "$root/bin/bluefern"
# Nothing lands outside the staging directory's prefix.
test "$(find "$stage/root" -mindepth 1 -maxdepth 2 | sort | tr '\n' ' ')" = \
     "$stage/root/opt $stage/root/opt/bluefern-check "

# Each command's whole output is read before it is matched: under pipefail, grep -q leaving at
# its first match would fail a writer still writing.
version=$("$root/bin/bluefern" --version)
grep -qx 'bluefern [0-9]*\.[0-9]*\.[0-9]*' <<<"$version" || fail "--version said: $version"

# SDL, ncurses, chafa and the phone-number library come with their modules only, and the
# installed program finds its modules: without a display it gets as far as the window
# module's own message.
linked=$(ldd "$root/bin/bluefern" | grep -oE 'lib(SDL2|ncursesw|chafa|phonenumber|protobuf)[^ ]*' || true)
[ -z "$linked" ] || fail "the program links $linked"
for module_library in window.so:libSDL2 terminal.so:libncursesw numbers.so:libphonenumber; do
  libraries=$(ldd "$root/lib/bluefern/${module_library%%:*}")
  grep -q "${module_library#*:}" <<<"$libraries" ||
    fail "${module_library%%:*} does not link ${module_library#*:}"
done
no_window() {  # runs the installed program without a display; prints status and message
  local said status
  set +e
  said=$(cd "$stage" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$root/bin/bluefern" 2>&1)
  status=$?
  set -e
  echo "$status"
  echo "$said"
}
grep -q 'no display available' <<<"$(no_window)"
module="$root/lib/bluefern/window.so"
mv "$module" "$stage/window.so"
for case in missing foreign; do
  [ "$case" = foreign ] && cp "$(ldconfig -p | grep -m1 -o '/[^ ]*/libz\.so\.1$')" "$module"
  result=$(no_window)
  message=$(tail -n +2 <<<"$result")
  if [ "$(head -n 1 <<<"$result")" != 1 ] || [ "$(wc -l <<<"$message")" != 1 ] ||
     ! grep -qF "$module" <<<"$message" || ! grep -q 'make install' <<<"$message"; then
    echo "$result"
    fail "a $case window module is not one line naming it and what to do, with status 1 (above)"
  fi
done
grep -q 'not the window module of bluefern' <<<"$message"
mv "$stage/window.so" "$module"
# Without the phone-number module, which --region asks first, the same: one line, status 1.
module="$root/lib/bluefern/numbers.so"
mv "$module" "$stage/numbers.so"
set +e
said=$(cd "$stage" && "$root/bin/bluefern" --region DE --export - 2>&1 >/dev/null)
status=$?
set -e
if [ "$status" != 1 ] || [ "$(wc -l <<<"$said")" != 1 ] || ! grep -qF "$module" <<<"$said" ||
   ! grep -q 'make install' <<<"$said"; then
  echo "$status $said"
  fail "a missing phone-number module is not one line naming it and what to do, with status 1 (above)"
fi
mv "$stage/numbers.so" "$module"

# A module of another release is refused before anything of it is used: a stand-in for each
# module that exports every name the real one does (its functions trap, its data is a
# version text of another release), installed in its place, gives the same one line and
# status 1, not a run that calls into it.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
other_release() {  # other_release MODULE: writes the stand-in of MODULE as $stage/other.so
  local name kind i=0
  {
    while read -r _ kind name; do
      case $name in _init | _fini | _edata | _end | __bss_start) continue ;; esac
      i=$((i + 1))
      case $kind in
        T) echo "void f$i(void) __asm__(\"$name\"); void f$i(void) { __builtin_trap(); }" ;;
        R | D | B) echo "const char d$i[256] __asm__(\"$name\") = \"0.0.1-other-release\";" ;;
      esac
    done < <(nm -D --defined-only "$1")
  } >"$stage/other.c"
  "$compiler" -x c -shared -fPIC -fvisibility=default -o "$stage/other.so" "$stage/other.c"
}
for module_case in numbers window; do
  module="$root/lib/bluefern/$module_case.so"
  other_release "$module"
  cp "$module" "$stage/real.so"
  cp "$stage/other.so" "$module"
  if [ "$module_case" = numbers ]; then
    set +e
    said=$(cd "$stage" && "$root/bin/bluefern" --region DE --export - 2>&1 >/dev/null)
    status=$?
    set -e
  else
    result=$(no_window)
    status=$(head -n 1 <<<"$result")
    said=$(tail -n +2 <<<"$result")
  fi
  if [ "$status" != 1 ] || [ "$(wc -l <<<"$said")" != 1 ] || ! grep -qF "$module" <<<"$said" ||
     ! grep -q 'make install' <<<"$said"; then
    echo "$status $said"
    fail "a $module_case module of another release is not refused in one line naming it, with status 1 (above)"
  fi
  cp "$stage/real.so" "$module"
done

# PNG signature, then IHDR with width and height 64.
test "$(od -An -tx1 -N24 "$root/share/icons/hicolor/64x64/apps/bluefern.png" | tr -d ' \n')" = \
     "89504e470d0a1a0a0000000d4948445200000040""00000040"

man_page="$stage/bluefern.1"
zcat "$root/share/man/man1/bluefern.1.gz" >"$man_page"
if command -v groff >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$man_page" 2>&1)
  test -z "$warnings" || fail "$warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=100 groff -man -Tutf8 -P-cbou "$man_page")
  # Every option the program lists has its place in the manual page.
  for option in $("$root/bin/bluefern" --help | grep -o '^  --[a-z0-9-]*'); do
    grep -qE -- "^       (--[a-z0-9-]+( [A-Z]+)?, )?$option" <<<"$text" || fail "the manual page lacks $option"
  done
else
  echo "groff not installed: manual page not rendered"
fi

desktop="$root/share/applications/bluefern.desktop"
grep -qx 'Type=Application' "$desktop"
grep -qx 'Icon=bluefern' "$desktop"
for tool in desktop-file-validate appstreamcli python3; do
  command -v "$tool" >/dev/null || fail "$tool missing (make deps installs it)"
done
said=$(desktop-file-validate "$desktop" 2>&1) || true
test -z "$said" || fail "desktop-file-validate: $said"
# The metainfo alone and with the desktop entry it launches (validate-tree reads both).
metainfo=$(ls "$root"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo"
appstreamcli validate-tree --no-net "$root"
# What validation cannot know: the id is the file's name, the entry it launches is installed,
# its release is the program's version, its media types are the entry's, and each screenshot
# is one of doc/screenshots/.
python3 - "$metainfo" "$desktop" "$("$root/bin/bluefern" --version)" "$source_dir/doc/screenshots" <<'PYTHON'
import os, sys, xml.etree.ElementTree as tree
metainfo, desktop, version, screenshots = sys.argv[1:]
component = tree.parse(metainfo).getroot()
problems = []
cid = component.findtext("id")
if os.path.basename(metainfo) != cid + ".metainfo.xml":
    problems.append(f"{os.path.basename(metainfo)} holds the id {cid}")
launched = component.findtext("launchable[@type='desktop-id']")
if launched != os.path.basename(desktop):
    problems.append(f"launches {launched}, the entry is {os.path.basename(desktop)}")
release = component.find("releases/release").get("version")
if "bluefern " + release != version:
    problems.append(f"newest release {release}, the program says {version}")
entry_types = [line.split("=", 1)[1] for line in open(desktop) if line.startswith("MimeType=")]
entry_types = sorted(t for t in "".join(entry_types).strip().split(";") if t)
provided = sorted(m.text for m in component.findall("provides/mediatype"))
if provided != entry_types:
    problems.append(f"provides {provided}, the entry handles {entry_types}")
images = [i.text for i in component.findall("screenshots/screenshot/image")]
if not images:
    problems.append("no screenshots")
for image in images:
    if not os.path.isfile(os.path.join(screenshots, os.path.basename(image))):
        problems.append(f"screenshot {image} is none of doc/screenshots/")
if problems:
    sys.exit("metainfo: " + "; ".join(problems))
PYTHON
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
read -r -a words <<<"$exec_line"
test "${words[0]}" = bluefern
grep -qx 'MimeType=x-scheme-handler/tel;' "$desktop"
# Field codes (%u and the like) expand to nothing when no file or link is given, and to the
# link when one is.
args=()
link_args=()
for word in "${words[@]:1}"; do
  if [[ $word == %u ]]; then link_args+=("tel:555-O100"); continue; fi
  [[ $word == %? ]] || { args+=("$word"); link_args+=("$word"); }
done
test ${#link_args[@]} -gt ${#args[@]} || fail "the desktop entry takes no link"

home="$stage/home"
mkdir -p "$home" "$stage/elsewhere"
printf 'shot %s/menu.ppm\nkey Esc\n' "$stage" > "$stage/script.txt"
(cd "$stage/elsewhere" &&
   env -u XDG_DATA_HOME HOME="$home" "$root/bin/bluefern" "${args[@]}" --headless \
     --script "$stage/script.txt")
test "$(stat -c %s "$home/.local/share/bluefern/VEDIROZ.DAT")" -eq 272
test -s "$stage/menu.ppm"
test -z "$(ls -A "$stage/elsewhere")"
# With XDG_DATA_HOME set the phone book lives under it, wherever the program is started.
printf 'key Esc\n' > "$stage/again.txt"
(cd / && env XDG_DATA_HOME="$stage/xdg" HOME="$home" "$root/bin/bluefern" "${args[@]}" \
   --headless --script "$stage/again.txt")
test -f "$stage/xdg/bluefern/VEDIROZ.DAT"
# A tel: link that is no phone number is refused, by the desktop entry's command line too.
set +e
said=$(env XDG_DATA_HOME="$stage/xdg" HOME="$home" "$root/bin/bluefern" "${link_args[@]}" 2>&1)
status=$?
set -e
test "$status" -eq 2 || fail "a bad link gave status $status: $said"
grep -q 'is not a phone number' <<<"$said"
echo "install passed"
