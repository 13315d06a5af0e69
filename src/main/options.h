// The command line's options: one table that drives their parsing and the --help text, and
// that the checks of the manual page and the README go through, so none of them can drift
// from what is parsed.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kMain);

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/exchange_command.h"
#include "numbers/region.h"
#include "platform/devices/line_printer.h"
#include "platform/display/device.h"

namespace bluefern {

// What a user is told who runs the program without a display, or asks for --headless alone.
inline constexpr const char* kHeadlessHint =
    "--terminal runs in a terminal instead (also over ssh); --headless runs without a window,\n"
    "for scripted runs and screenshots, e.g.\n"
    "  bluefern --headless --script demo.txt   (demo.txt: 'key Up', 'shot screen.png', ...)";

// What the arguments ask the program to do.
struct Options {
  bool headless = false;
  bool terminal = false;        // --terminal: in the terminal the program was started from
  bool terminalPixels = false;  // --terminal=pixels: there, the pixels where it shows images
  bool dataDir = false;
  std::optional<std::string> dir;
  bool noMouse = false;
  std::optional<std::string> script;
  std::optional<std::int64_t> clockStart;
  WindowOptions window;
  std::optional<std::string> com[2];  // the devices of serial ports 1 and 2
  std::optional<std::string> dial;    // the checked number of --dial or a tel: link
  std::optional<Region> region;       // --region, known to the phone-number library
  ExchangeRequest exchange;
  bool vcardVersionGiven = false;
  PrinterChoice printer;
  bool helpAsked = false;
  bool versionAsked = false;
};

// What an option's value names, for the help text's readers and for shell completion.
enum class ValueKind { kNone, kFile, kDirectory, kDevice, kText };

// One row of the option table.
struct OptionRow {
  std::string_view name;         // "--dir"
  std::string_view alias;        // another spelling ("-h"), or empty
  std::string_view placeholder;  // the value's name in the help text ("DIR"); empty: none
  ValueKind kind;
  bool several;           // takes one or more values, up to the next "--" argument
  std::string_view help;  // one line for --help
  // Takes the value into options (nothing: the value is missing; an option without a value
  // gets ""). Returns what is wrong, in words for the user, or "".
  std::string (*take)(Options& options, const std::optional<std::string>& value);
};

// Every option, in the order --help lists them.
std::span<const OptionRow> OptionTable();

// One item of a form the program is run in: an option, or a choice of two or three (a | b),
// each named by its spelling in the table ("--dir", "-h"; shown with the table's
// placeholder) or, being no option, by a word of the form's own ("tel:URI").
struct UsageItem {
  bool optional;                            // shown in [ ]
  std::array<std::string_view, 3> choices;  // one to three; the rest empty
};

// The forms, in the order the usage lines show them: what the usage lines, the manual page's
// synopsis and the README's command line are written from.
std::span<const std::span<const UsageItem>> UsageForms();

// The usage lines (the forms the program is run in) and the list of options, one a line.
std::string HelpText();
// The usage lines alone, as a refused command line is answered.
std::string_view UsageText();

struct ParsedOptions {
  std::optional<Options> options;  // nothing when the arguments were refused
  std::string problem;             // then: why, without the program's name
};

// Reads the arguments after the program's name. A tel: URI may stand alone, as --dial's
// value. Parsing stops at --help or --version. Besides each option's own checks, options
// that make no sense together are refused.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

}  // namespace bluefern
