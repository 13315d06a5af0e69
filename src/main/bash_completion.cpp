#include "main/bash_completion.h"

#include <iterator>

namespace bluefern {
namespace {

// Where serial ports and modems show up: built-in ports, USB adapters and modems, ARM
// boards' UARTs, Bluetooth RFCOMM bindings, and udev's stable names for them.
constexpr std::string_view kSerialDevices =
    "/dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/ttyAMA* /dev/rfcomm* /dev/serial/by-id/*";

// Shell code that puts the file names (or with -d the folders) starting with $cur into
// COMPREPLY; the shell then marks folders with a slash and quotes blanks.
std::string NamesOnDisk(std::string_view flag) {
  return "compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen " + std::string(flag) +
         " -- \"$cur\")";
}

// The shell code that completes a value of this kind in COMPREPLY from $cur.
std::string ValueCompletion(ValueKind kind) {
  switch (kind) {
    case ValueKind::kFile:
      return NamesOnDisk("-f");
    case ValueKind::kDirectory:
      return NamesOnDisk("-d");
    case ValueKind::kDevice:
      // The serial devices present that start with what is typed. Where none does (a
      // machine or container without serial ports, a pseudo-terminal, a link), the paths
      // that can be one: character devices other than the consoles, and folders to reach
      // them; never every file of /dev.
      return "local device\n"
             "      for device in " +
             std::string(kSerialDevices) +
             "; do\n"
             "        [[ -c $device && $device == \"$cur\"* ]] && COMPREPLY+=(\"$device\")\n"
             "      done\n"
             "      if ((${#COMPREPLY[@]} == 0)); then\n"
             "        compopt -o filenames 2>/dev/null\n"
             "        while IFS= read -r device; do\n"
             "          [[ -d $device || (-c $device && ! $device =~ ^/dev/(tty[0-9]*|console)$) ]] &&\n"
             "            COMPREPLY+=(\"$device\")\n"
             "        done < <(compgen -f -- \"$cur\")\n"
             "      fi";
    case ValueKind::kText:
    case ValueKind::kNone:
      break;
  }
  return ":";  // nothing to offer: a number, a time, a phone number
}

// The option's spellings as a case pattern: "--help|-h".
std::string Spellings(const OptionRow& row) {
  std::string pattern(row.name);
  if (!row.alias.empty()) pattern += "|" + std::string(row.alias);
  return pattern;
}

}  // namespace

std::string BashCompletionScript(std::span<const OptionRow> options) {
  std::string words, several;
  // The spellings of the options whose values are completed alike, one pattern a kind.
  constexpr ValueKind kKinds[] = {ValueKind::kFile, ValueKind::kDirectory, ValueKind::kDevice,
                                  ValueKind::kText};
  std::string patterns[std::size(kKinds)];
  for (const OptionRow& row : options) {
    words += (words.empty() ? "" : " ") + std::string(row.name);
    if (!row.alias.empty()) words += " " + std::string(row.alias);
    if (row.several) several += (several.empty() ? "" : "|") + Spellings(row);
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
      if (row.kind != kKinds[k]) continue;
      patterns[k] += (patterns[k].empty() ? "" : "|") + Spellings(row);
    }
  }
  std::string values;
  for (std::size_t k = 0; k < std::size(kKinds); ++k) {
    if (patterns[k].empty()) continue;
    values += "    " + patterns[k] + ")\n      " + ValueCompletion(kKinds[k]) + "\n      ;;\n";
  }
  if (several.empty()) several = "--";  // no option takes several values: matches none
  return "# bash completion for bluefern                              -*- shell-script -*-\n"
         "# Written at build time from the program's table of options; do not edit.\n"
         "\n"
         "_bluefern() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} option=\"\" i\n"
         "  COMPREPLY=()\n"
         "  # The option whose value is typed: the word before, or the last option before\n"
         "  # the word when that one takes several values.\n"
         "  if ((COMP_CWORD > 0)); then option=${COMP_WORDS[COMP_CWORD - 1]}; fi\n"
         "  if [[ $cur != -* ]]; then\n"
         "    for ((i = COMP_CWORD - 1; i > 0; i--)); do\n"
         "      case ${COMP_WORDS[i]} in\n"
         "        " +
         several +
         ") option=${COMP_WORDS[i]}; break ;;\n"
         "        -*) break ;;\n"
         "      esac\n"
         "    done\n"
         "  fi\n"
         "  case $option in\n" +
         values +
         "    *)\n"
         "      mapfile -t COMPREPLY < <(compgen -W \"" +
         words +
         "\" -- \"$cur\")\n"
         "      ;;\n"
         "  esac\n"
         "}\n"
         "complete -F _bluefern bluefern\n";
}

}  // namespace bluefern
