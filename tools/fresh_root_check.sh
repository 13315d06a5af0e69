#!/usr/bin/env bash
# Runs `make test` as a newcomer would on a fresh Debian machine: in a minimal root
# (debootstrap --variant=minbase, then only git and make), with a clone of this repository's
# committed HEAD and a /dev as a container has it (no serial port, no console), so that the
# suite cannot lean on what the development machine happens to have (debug symbols, devices,
# packages installed by hand). `make test` itself installs the rest.
#
# The bare root is kept in CACHE and reused: each run starts from it afresh through an
# overlay, so nothing of an earlier run's packages or builds is left. Downloaded packages are
# kept too (apt's archive folder), which saves the network, not the installing.
#
# Needs root (debootstrap, chroot, mounts). The mirror and release are this machine's own
# (its apt sources).
# Usage: tools/fresh_root_check.sh [--rebuild]   (JOBS=N for make test's jobs, CACHE=DIR)
set -euo pipefail
trap '[[ $- == *e* ]] && echo "$0: line $LINENO: $BASH_COMMAND failed" >&2' ERR

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
cache=${CACHE:-/var/tmp/bluefern-fresh-root}
jobs=${JOBS:-4}
rebuild=false
[[ ${1:-} == --rebuild ]] && rebuild=true

[[ $(id -u) -eq 0 ]] || { echo "$0 needs root (debootstrap, chroot and mounts): run it with sudo"; exit 1; }
for tool in debootstrap chroot mount; do
  command -v "$tool" >/dev/null || { echo "$0 needs $tool: apt-get install $tool"; exit 1; }
done

# The first Debian mirror and release of the machine's apt sources, in either format.
mirror="" suite=""
shopt -s nullglob
for sources in /etc/apt/sources.list.d/*.sources; do
  [[ -n $mirror ]] && break
  read -r mirror suite < <(awk '
    /^[[:space:]]*$/ { if (uri != "" && suite != "" && deb && uri !~ /security/) { print uri, suite; exit }
                       uri = ""; suite = ""; deb = 0; next }
    /^Types:/   { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
    /^URIs:/    { uri = $2 }
    /^Suites:/  { suite = $2 }
    END { if (uri != "" && suite != "" && deb && uri !~ /security/) print uri, suite }' "$sources") || true
done
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -n $mirror ]] && break
  read -r mirror suite < <(awk '$1 == "deb" && $0 !~ /security/ {
      for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i, $(i + 1); exit } }' \
      "$list") || true
done
shopt -u nullglob
[[ -n $mirror && -n $suite ]] ||
  { echo "no Debian mirror found in /etc/apt/sources.list or /etc/apt/sources.list.d/"; exit 1; }

base=$cache/base
archives=$cache/archives
mkdir -p "$cache" "$archives/partial"
if $rebuild || [[ ! -f $base/.complete ]]; then
  rm -rf "$base"
  echo "fresh root: debootstrap --variant=minbase $suite from $mirror into $base"
  debootstrap --variant=minbase --include=git,make "$suite" "$base" "$mirror" \
    >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log"; echo "debootstrap failed: $cache/debootstrap.log"; exit 1; }
  # The machine's own sources (updates and security too), as a newcomer's machine has them.
  rm -f "$base/etc/apt/sources.list"
  shopt -s nullglob
  for sources in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
    [[ -f $sources ]] && cp "$sources" "$base$sources"
  done
  shopt -u nullglob
  touch "$base/.complete"
fi

run=$cache/run
log=$cache/make-test.log
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  rm -rf "$run"
}
trap cleanup EXIT
mount_at() {  # mount_at TARGET MOUNT-ARGS...
  local target=$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}
rm -rf "$run"
mkdir -p "$run/upper" "$run/work"
root=$run/root
mount_at "$root" -t overlay overlay -o "lowerdir=$base,upperdir=$run/upper,workdir=$run/work"
mount_at "$root/proc" -t proc proc
mount_at "$root/sys" -t sysfs -o ro sysfs
mount_at "$root/var/cache/apt/archives" --bind "$archives"
# A container's /dev: the basic character devices, its own pseudo-terminals, a shared-memory
# tmpfs; no serial port, no virtual console, no disk.
mount_at "$root/dev" -t tmpfs -o mode=0755,nosuid devices
for device in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
  read -r name major minor <<<"$device"
  mknod -m 0666 "$root/dev/$name" c "$major" "$minor"
done
mount_at "$root/dev/pts" -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts
ln -s pts/ptmx "$root/dev/ptmx"
mount_at "$root/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev shm
ln -s /proc/self/fd "$root/dev/fd"
for stream in "stdin 0" "stdout 1" "stderr 2"; do
  read -r name fd <<<"$stream"
  ln -s "/proc/self/fd/$fd" "$root/dev/$name"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The committed HEAD only: what a clone gets, without the work tree's changes.
commit=$(git -C "$repo" rev-parse HEAD)
git -C "$repo" bundle create "$root/tmp/bluefern.bundle" HEAD 2>/dev/null
echo "fresh root: make test JOBS=$jobs on $(git -C "$repo" log -1 --format='%h %s' HEAD | cut -c1-70)"
set +e
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root TERM=dumb /bin/sh -c "
    set -e
    git clone -q /tmp/bluefern.bundle /root/bluefern
    cd /root/bluefern
    git checkout -q --detach $commit
    make test JOBS=$jobs" >"$log" 2>&1
status=$?
set -e
# The closing lines, and the logs they name, while the root still stands.
tail -n 15 "$log"
if ((status != 0)); then
  mkdir -p "$cache/logs"
  for kept in build/test.log build-asan/test.log build-asan/fuzz.log; do
    if [[ -f $root/root/bluefern/$kept ]]; then
      cp "$root/root/bluefern/$kept" "$cache/logs/${kept//\//-}"
    fi
  done
  echo "fresh root: make test ended with status $status (whole output: $log; logs: $cache/logs)"
else
  echo "fresh root: make test passed (whole output: $log)"
fi
exit "$status"
