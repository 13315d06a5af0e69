#!/usr/bin/env bash
# Drives the generated bash completion through bash's own machinery: the function that
# `complete -p bluefern` names is called with COMP_WORDS and COMP_CWORD as bash sets them for
# a Tab, in a scratch folder of known files, and what it offers is compared with what should
# be offered. The options offered must be exactly those of --help.
# Usage: completion_check.sh COMPLETION_FILE BLUEFERN_BINARY
set -uo pipefail
source "$(dirname "$0")/shell_test.sh"
completion=$(realpath "$1")
binary=$(realpath "$2")
scratch=$(mktemp -d)
at_exit 'rm -rf "$scratch"'
cd "$scratch" || fail "cannot enter $scratch"
mkdir folder
touch book.vcf sheet.csv 'two words.csv'
ln -s /dev/null modem0

# shellcheck source=/dev/null
source "$completion"
function=$(complete -p bluefern | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
[[ -n $function ]] || fail "the completion file registers no function for bluefern"

# What a Tab at the end of the line offers, sorted, one a line.
offered() {
  local line="bluefern $1"
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  "$function" bluefern "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort
}

failures=0
expect() {
  local line=$1 want
  want=$(printf '%s\n' "${@:2}" | sed '/^$/d' | LC_ALL=C sort)
  local got
  got=$(offered "$line")
  if [[ $got != "$want" ]]; then
    echo "bluefern $line<Tab> offered:"; echo "${got:-(nothing)}"
    echo "instead of:"; echo "${want:-(nothing)}"; echo
    failures=$((failures + 1))
  fi
}

# Every spelling of every option --help lists ("  --help, -h  ...").
mapfile -t every_option < <("$binary" --help | sed -n 's/^  \(--[a-z0-9=-]*\)\(, \(-[a-z]\)\)\{0,1\}.*/\1\n\3/p' |
                             sed '/^$/d')
((${#every_option[@]} > 10)) || fail "--help lists no options"

files=(book.vcf folder modem0 sheet.csv 'two words.csv')
expect ''                          "${every_option[@]}"
expect '-'                         "${every_option[@]}"
expect '--d'                       --data-dir --dial --dir
expect '--scale 2 --f'             --force-delete --fullscreen
expect '--dir folder '             "${every_option[@]}"
expect '--import '                 "${files[@]}"
expect '--import book.vcf '        "${files[@]}"
expect '--import book.vcf s'       sheet.csv
expect '--import book.vcf --exp'   --export
expect '--export t'                'two words.csv'
expect '--script b'                book.vcf
expect '--dir '                    folder
expect '--dial '
expect '--clock '
expect '--com1 ./mo'               ./modem0
expect '--com2 /dev/pts/pt'        /dev/pts/ptmx

# Serial devices: only character devices (or folders that lead to one), never the virtual
# consoles, never every file; with or without serial ports on this machine (a container has
# none, and /dev/pts/ holds none anywhere).
expect '--com1 ./'                 ./folder ./modem0
for typed in /dev/ /dev/pts/; do
  while read -r device; do
    # A pseudo-terminal that another program closed since the Tab is gone, not wrong.
    [[ -e $device || -L $device ]] || continue
    [[ -c $device || -d $device ]] ||
      { echo "--com1 $typed offered $device, no character device"; failures=$((failures + 1)); }
    [[ $device =~ ^/dev/(tty[0-9]*|console)$ ]] &&
      { echo "--com1 $typed offered the console $device"; failures=$((failures + 1)); }
  done < <(offered "--com1 $typed")
done
if [[ -c /dev/ttyS0 ]]; then expect '--com1 /dev/ttyS0' /dev/ttyS0; fi

((failures == 0)) || fail "$failures completion cases failed (above)"
echo "completion passed"
