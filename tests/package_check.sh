#!/usr/bin/env bash
# Builds the Debian package from the build folder as make deb does (CPack's DEB generator) in
# a scratch folder and checks it: its files are exactly those make install stages under /usr,
# owned by root with plain modes; its Depends names the package of every shared library its
# programs and modules need; its metadata, changelog and copyright are as Debian expects; and
# lintian finds no error in it. Skipped (77) where the Debian tools are missing.
# Usage: package_check.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/shell_test.sh"
build=$(realpath "$1")
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file; do
  command -v "$tool" >/dev/null || { echo "$tool missing (make deps installs it): skipped"; exit 77; }
done
scratch=$(mktemp -d)
at_exit 'rm -rf "$scratch"'

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
debs=("$scratch"/out/bluefern_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single bluefern_*.deb in $(ls "$scratch/out")"
deb=${debs[0]}
version=$("$build/bluefern" --version | sed -n 's/^bluefern //p')
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "bluefern_${version}_${arch}.deb" ]] || fail "named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == bluefern && $(field Version) == "$version" && $(field Architecture) == "$arch" ]] ||
  fail "control: $(field Package) $(field Version) $(field Architecture)"
[[ $(field Maintainer) =~ ^.+\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ -n $(field Section) && -n $(field Description) ]] || fail "no Section or Description"
dpkg-deb -I "$deb" md5sums >/dev/null || fail "no md5sums"

# The files are those of make install with the prefix /usr, nothing more and nothing less.
DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr >/dev/null
(cd "$scratch/stage" && find . -type f -o -type l | sort) >"$scratch/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$scratch/packaged"
diff "$scratch/installed" "$scratch/packaged" || fail "files differ from make install's (< installed, > packaged)"
for file in ./usr/bin/bluefern ./usr/share/man/man1/bluefern.1.gz ./usr/share/doc/bluefern/changelog.gz \
            ./usr/share/doc/bluefern/copyright ./usr/share/bash-completion/completions/bluefern \
            ./usr/share/applications/bluefern.desktop; do
  grep -qxF "$file" "$scratch/packaged" || fail "lacks $file"
done
grep -q '^\./usr/share/metainfo/.*\.metainfo\.xml$' "$scratch/packaged" || fail "lacks the metainfo"
bad_owner=$(dpkg-deb -c "$deb" | awk '$2 != "root/root" || ($1 !~ /^d/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x")')
[[ -z $bad_owner ]] || fail "owners or modes: $bad_owner"

# Depends: for every shared library an ELF file of the package needs, the package that has it.
mkdir "$scratch/root"
dpkg-deb -x "$deb" "$scratch/root"
depends=" $(field Depends | sed 's/([^)]*)//g; s/[,|]/ /g') "
while IFS= read -r -d '' elf; do
  kind=$(file -b "$elf")
  [[ $kind == ELF* ]] || continue
  [[ $kind != *'not stripped'* ]] || fail "${elf#"$scratch/root"} is not stripped"
  for soname in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldconfig -p | awk -v s="$soname" '$1 == s && !done { print $NF; done = 1 }')
    [[ -n $path ]] || fail "${elf#"$scratch/root"} needs $soname, which this system lacks"
    owners=$( (dpkg -S "$path" || dpkg -S "/usr$path" || dpkg -S "${path#/usr}") 2>/dev/null) || true
    owner=${owners%%:*}
    [[ -n $owner ]] || fail "no package has $path"
    # A library package may be depended on by a name it provides, as libphonenumber8 is by
    # libphonenumber8-protobuf32 (its build against this protobuf).
    names="$owner $(dpkg-query -W -f='${Provides}' "$owner" 2>/dev/null | sed 's/([^)]*)//g; s/,/ /g')"
    found=
    for name in $names; do [[ $depends == *" $name "* ]] && found=1; done
    [[ -n $found ]] || fail "Depends lacks $owner (for $soname): $(field Depends)"
  done
done < <(find "$scratch/root" -type f -print0)

# The changelog: gzip -9n (no name, no time stamp), Debian's format, this version first.
changelog="$scratch/root/usr/share/doc/bluefern/changelog.gz"
[[ $(od -An -tx1 -j3 -N5 "$changelog" | tr -d ' \n') == 0000000000 ]] ||
  fail "changelog.gz carries a name or a time stamp"
zcat "$changelog" >"$scratch/changelog"
[[ $(dpkg-parsechangelog -l "$scratch/changelog" -S Version) == "$version" ]] ||
  fail "changelog's newest entry is not $version"
# The copyright file in Debian's machine-readable format, with a text for every licence named.
copyright="$scratch/root/usr/share/doc/bluefern/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not machine-readable"
for name in $(sed -n 's/^License: //p' "$copyright" | sed 's/ and / /g; s/ or / /g' | tr ' ' '\n' | sort -u); do
  grep -q "^License: $name\$" "$copyright" || fail "copyright names $name without its text"
done
grep -qF ' Permission is hereby granted, free of charge' "$copyright" || fail "copyright lacks the licence"

if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" >"$scratch/lintian" 2>&1 || true
  if grep -q '^E: ' "$scratch/lintian"; then cat "$scratch/lintian"; fail "lintian reports errors"; fi
  grep -E '^(W|I): ' "$scratch/lintian" || true
else
  echo "lintian not installed: not run"
fi
echo "package passed: $(basename "$deb"), Depends: $(field Depends)"
