#!/bin/sh
# Installs the Debian packages that are missing (apt-get update first), so a second run does
# not touch the network. A package the distribution does not have stops the set-up, unless
# it is one of the optional ones (sanitizers, fuzzing): then the rest is installed and the
# stages that need it skip with a message. Without apt-get it prints the packages to install
# with dnf or pacman.
# usage: deps.sh [--dry-run] [--optional 'PKG...'] PKG...
set -eu
dry_run=false
optional=""
while [ $# -gt 0 ]; do
  case $1 in
    --dry-run) dry_run=true; shift ;;
    --optional) optional=$2; shift 2 ;;
    *) break ;;
  esac
done

# The Debian packages by their names elsewhere: Debian, Fedora (dnf), Arch (pacman); "-"
# where that distribution has none of its own.
names_elsewhere() {
  cat <<'TABLE'
cmake              cmake                   cmake
make               make                    make
ninja-build        ninja-build             ninja
g++                gcc-c++                 gcc
binutils           binutils                binutils
coreutils          coreutils               coreutils
pkg-config         pkgconf-pkg-config      pkgconf
file               file                    file
libsdl2-dev        SDL2-devel              sdl2
zlib1g-dev         zlib-devel              zlib
libpng-dev         libpng-devel            libpng
googletest         gmock-devel             gtest
libgtest-dev       gtest-devel             gtest
libbenchmark-dev   google-benchmark-devel  benchmark
time               time                    time
xvfb               xorg-x11-server-Xvfb    xorg-server-xvfb
xauth              xorg-x11-xauth          xorg-xauth
xdotool            xdotool                 xdotool
x11-apps           xwd                     xorg-xwd
openbox            openbox                 openbox
libcsv-dev         libcsv-devel            -
uuid-dev           libuuid-devel           util-linux-libs
libxxhash-dev      xxhash-devel            xxhash
libphonenumber-dev libphonenumber-devel    libphonenumber
libprotobuf-dev    protobuf-devel          protobuf
libicu-dev         libicu-devel            icu
locales            glibc-locale-source     glibc
python3            python3                 python
python3-vobject    python3-vobject         python-vobject
khard              khard                   khard
vdirsyncer         vdirsyncer              vdirsyncer
radicale           radicale                radicale
clang              clang                   clang
libclang-rt-dev    compiler-rt             compiler-rt
desktop-file-utils desktop-file-utils      desktop-file-utils
appstream          appstream               appstream
bash-completion    bash-completion         bash-completion
dpkg-dev           -                       -
lintian            -                       -
libncurses-dev     ncurses-devel           ncurses
ncurses-base       ncurses-base            ncurses
libchafa-dev       chafa-devel             chafa
libvterm-dev       libvterm-devel          libvterm
tmux               tmux                    tmux
python3-pyte       python3-pyte            python-pyte
xterm              xterm                   xterm
openssh-server     openssh-server          openssh
openssh-client     openssh-clients         openssh
console-setup-linux kbd                    kbd
iso-codes          iso-codes               iso-codes
strace             strace                  strace
iaxmodem           iaxmodem                -
TABLE
}

if ! command -v apt-get >/dev/null 2>&1; then
  # Column 2 for dnf, 3 for pacman: the names of the packages asked for, each once.
  elsewhere() {
    for p in "$@"; do
      name=$(names_elsewhere | awk -v p="$p" -v c="$column" '$1 == p { print $c }')
      case $name in
        "") echo "?$p" ;;
        -) ;;
        *) echo "$name" ;;
      esac
    done | awk '!seen[$0]++' | tr '\n' ' '
  }
  echo "This system has no apt-get: install bluefern's build and test packages yourself."
  column=2; echo "  Fedora:   sudo dnf install $(elsewhere "$@")"
  column=3; echo "  Arch:     sudo pacman -S --needed $(elsewhere "$@")"
  echo "(A name with ? has no known counterpart there; on Arch, libcsv is in the AUR;"
  echo " dpkg-dev and lintian serve only make deb.)"
  exit 0
fi

missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    missing="$missing $p"
done
[ -n "$missing" ] || exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ! $dry_run; then
  # Waits for another apt run that holds the lock instead of failing.
  $sudo apt-get -o DPkg::Lock::Timeout=600 update
fi
available=""
lacking=""
for p in $missing; do
  if apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: [^(]'; then
    available="$available $p"
  else
    lacking="$lacking $p"
  fi
done
required_lacking=""
for p in $lacking; do
  case " $optional " in
    *" $p "*) echo "Not in this distribution: $p; the sanitizer and fuzzing stages that need it will be skipped." ;;
    *) required_lacking="$required_lacking $p" ;;
  esac
done
if [ -n "$required_lacking" ]; then
  echo "Not in this distribution's package lists:$required_lacking"
  echo "bluefern cannot be built without them: find what this release calls them"
  echo "(apt-cache search NAME) and change PACKAGES in the Makefile."
  exit 1
fi
[ -n "$available" ] || exit 0
if $dry_run; then
  echo "Would install:$available"
  exit 0
fi
echo "Installing:$available"
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y $available
