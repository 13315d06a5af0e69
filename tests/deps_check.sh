#!/usr/bin/env bash
# make deps as it behaves on other systems, with apt-get, apt-cache and dpkg-query replaced by
# stand-ins that record what they are asked: only missing packages are installed, after an
# update; an optional package the distribution lacks is left out with a message, a required
# one stops the set-up; a dry run changes nothing; and without apt-get every package of
# PACKAGES is named for dnf and pacman.
# Usage: deps_check.sh SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/shell_test.sh"
source_dir=$(realpath "$1")
make_program=$(command -v make)
scratch=$(mktemp -d)
at_exit 'rm -rf "$scratch"'
failures=0
# A failed case is told with its line and counted; the test goes on to the next.
problem() { echo "deps: ${BASH_SOURCE[1]##*/}:${BASH_LINENO[0]}: $*"; failures=$((failures + 1)); }

# A folder of the few tools the set-up uses, without apt-get.
plain="$scratch/plain"
mkdir "$plain"
for tool in sh awk grep tr cat id; do ln -s "$(command -v "$tool")" "$plain/$tool"; done
# The same with stand-ins: dpkg-query knows $INSTALLED, apt-cache offers $AVAILABLE.
stubs="$scratch/stubs"
mkdir "$stubs"
cat >"$stubs/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$LOG"
STUB
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
for arg; do package=$arg; done
for p in $INSTALLED; do [ "$p" = "$package" ] && { printf 'install ok installed'; exit 0; }; done
exit 1
STUB
cat >"$stubs/apt-cache" <<'STUB'
#!/bin/sh
for p in $AVAILABLE; do [ "$p" = "$2" ] && { printf '%s:\n  Candidate: 1.0\n' "$2"; exit 0; }; done
printf '%s:\n  Candidate: (none)\n' "$2"
STUB
cat >"$stubs/id" <<'STUB'
#!/bin/sh
echo 0
STUB
chmod +x "$stubs"/*

# Runs make deps with the given make arguments; sets status, said and asked (apt-get's calls).
run() {
  local path=$1; shift
  : >"$scratch/log"
  said=$(env -i PATH="$path" LOG="$scratch/log" INSTALLED="$installed" AVAILABLE="$available" \
         "$make_program" -s -C "$source_dir" deps "$@" 2>&1)
  status=$?
  asked=$(cat "$scratch/log")
}

installed="cmake"
available="libcsv-dev clang"
run "$stubs:$plain" PACKAGES="cmake libcsv-dev clang libclang-rt-dev"
[[ $status -eq 0 ]] || problem "an optional package missing failed the set-up: $said"
[[ $asked == *"update"* && $asked == *"install -y libcsv-dev clang" ]] || problem "asked apt-get: $asked"
[[ $said == *"Not in this distribution: libclang-rt-dev"*skipped* ]] || problem "said: $said"

run "$stubs:$plain" PACKAGES="cmake libcsv-dev no-such-package"
[[ $status -ne 0 ]] || problem "a required package missing did not stop the set-up"
[[ $asked != *install* ]] || problem "installed although a required package is missing: $asked"
[[ $said == *"no-such-package"* ]] || problem "did not name the missing package: $said"

run "$stubs:$plain" PACKAGES="cmake libcsv-dev" DRY_RUN=1
[[ $status -eq 0 && -z $asked && $said == *"Would install: libcsv-dev"* ]] ||
  problem "dry run: status $status, asked '$asked', said: $said"

installed="cmake libcsv-dev"
run "$stubs:$plain" PACKAGES="cmake libcsv-dev"
[[ $status -eq 0 && -z $asked && -z $said ]] || problem "with nothing missing: asked '$asked', said '$said'"

# No apt-get: the Makefile's own PACKAGES, each with its name for dnf and pacman.
run "$plain"
dnf=$(sed -n 's/^ *Fedora: *sudo dnf install //p' <<<"$said")
pacman=$(sed -n 's/^ *Arch: *sudo pacman -S --needed //p' <<<"$said")
[[ $status -eq 0 && -n $dnf && -n $pacman ]] || problem "without apt-get: status $status, said: $said"
[[ " $dnf " == *" gcc-c++ "* && " $dnf " == *" SDL2-devel "* && " $pacman " == *" sdl2 "* ]] ||
  problem "wrong names: dnf $dnf; pacman $pacman"
[[ "$dnf $pacman" != *'?'* ]] || problem "packages of PACKAGES without a name elsewhere: $dnf $pacman"

((failures == 0)) || fail "$failures deps cases failed"
echo "deps passed"
