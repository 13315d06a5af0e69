/*
 * Turns the command line into an Options value or a text saying what is wrong with it, and builds
 * the usage and help texts. ParseOptions finds each argument's row in kOptions, TakeValues fetches
 * the values that belong to it, and the row's take function checks and stores them. An empty text
 * means success throughout, and the first problem ends the parsing. Once all arguments are read,
 * CombinationProblem judges the options against one another. The usage lines come from the form
 * lists, so a new option must be added there as well as to the table.
 */
#include "main/options.h"

#include <algorithm>
#include <array>

#include "modem/dial_request.h"
#include "numbers/tel_uri.h"
#include "platform/clock.h"
#include "platform/devices/line_printer.h"

namespace bluefern {
namespace {

// The years whose weekdays the date line can name.
constexpr int kFirstYear = 1980, kLastYear = 2099;

using Value = std::optional<std::string>;

// A whole number from low to high, written with digits only.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  // Six digits at most keep value at 999999 or below, so the multiplication cannot overflow an
  // int. Signs and blanks are refused by the digit test, while leading zeros pass: "007" is 7.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Like the other take functions, it returns an empty text when the value is stored, or the problem
// in words. v is nullopt when the command line ended before a value, and an empty string for
// "--dir="; both are refused here.
std::string TakeDir(Options& o, const Value& v) {
  if (!v || v->empty()) return "--dir needs a directory";
  o.dir = v;
  return "";
}

std::string TakeScale(Options& o, const Value& v) {
  std::optional<int> scale = v ? WholeNumber(*v, 1, 16) : std::nullopt;
  if (!scale) return "--scale needs a whole factor from 1 to 16";
  // The lowest factor accepted is 1, so CombinationProblem can read a scale of 0 as "not given".
  o.window.scale = *scale;
  return "";
}

std::string TakeScript(Options& o, const Value& v) {
  if (!v) return "--script needs a file";
  o.script = v;
  return "";
}

std::string TakeClock(Options& o, const Value& v) {
  o.clockStart = v ? ParseCivil(*v) : std::nullopt;
  // A time that cannot be parsed leaves year at 0, and the test below refuses it together with
  // years out of range. The refused value may stay in clockStart, which does no harm because
  // ParseOptions returns no options along with a problem.
  int year = o.clockStart ? MsToCivil(*o.clockStart).year : 0;
  if (!o.clockStart || year < kFirstYear || year > kLastYear) {
    return "--clock needs a time from " + std::to_string(kFirstYear) + " to " +
           std::to_string(kLastYear) + " such as '2024-03-05 21:41:07'";
  }
  return "";
}

// Serves both ports: device is the slot to fill, name the option to quote in the problem.
std::string TakeCom(std::optional<std::string>& device, const char* name, const Value& v) {
  if (!v || v->empty()) return std::string(name) + " needs a serial device such as /dev/ttyUSB0";
  device = v;
  return "";
}

std::string TakePrinter(Options& o, const Value& v) {
  // A lone "|" announces a command but gives none, so it is refused like an empty value.
  if (!v || v->empty() || *v == "|") return "--lpt1 needs a device, a file or '|COMMAND'";
  o.printer.target = *v;
  // Records that the target came from the command line, which the text alone would not show if it
  // equals the default.
  o.printer.named = true;
  return "";
}

std::string TakePrinterStatus(Options& o, const Value& v) {
  o.printer.forcedStatus = v ? ParseStatusByte(*v) : std::nullopt;
  if (!o.printer.forcedStatus) return "--lpt1-status needs a status byte such as 0x90";
  return "";
}

std::string TakePrinterTimeout(Options& o, const Value& v) {
  std::optional<int> ms = v ? ParseTimeoutSeconds(*v) : std::nullopt;
  if (!ms) return "--lpt1-timeout needs seconds from 0.001 to 3600, such as 20";
  o.printer.timeoutMs = *ms;
  return "";
}

std::string TakeExport(Options& o, const Value& v) {
  if (!v) return "--export needs a file (.vcf, .csv, - for CSV on standard output, or DIR/)";
  o.exchange.exportPath = v;
  return "";
}

std::string TakeVCardVersion(Options& o, const Value& v) {
  // A missing value compares unequal to both texts and is refused here too, so v can be
  // dereferenced below.
  if (v != "4.0" && v != "3.0") return "--vcard-version needs 4.0 or 3.0";
  o.exchange.version = *v == "3.0" ? VCardVersion::k3 : VCardVersion::k4;
  // Tells an explicit "4.0" from the default of the same version, so that CombinationProblem can
  // refuse the option without an export.
  o.vcardVersionGiven = true;
  return "";
}

std::string TakeImport(Options& o, const Value& v) {
  if (!v) return "--import needs one or more .vcf or .csv files or DIR/s";
  // Called once for each path, so the paths keep the order of the command line, also across
  // repeated --import options.
  o.exchange.importPaths.push_back(*v);
  return "";
}

std::string TakeSync(Options& o, const Value& v) {
  if (!v) return "--sync needs the folder of a vdir, DIR/";
  o.exchange.syncPath = v;
  return "";
}

std::string TakeDial(Options& o, const Value& v) {
  if (!v) return "--dial: needs a number";
  DialRequest request = ParseDialRequest(*v);
  if (!request.accepted) return "--dial: " + request.problem;
  // What is kept is the number ParseDialRequest made of the text, not the text itself. A tel: URI
  // given without --dial comes through here as well.
  o.dial = request.number;
  return "";
}

std::string TakeRegion(Options& o, const Value& v) {
  std::optional<Region> region = v ? Region::FromCode(*v) : std::nullopt;
  // Two hurdles: the text must be a region code, and the region's dialing plan must be known. The
  // message quotes the text only if there was one.
  if (!region || !KnownRegion(*region)) {
    return "--region needs the two-letter code of a country whose dialing plan is known, such "
           "as DE, GB, JP or US" +
           (v ? "; \"" + *v + "\" is none" : std::string());
  }
  o.region = region;
  return "";
}

// The options without a value each set a flag; as lambdas without captures they keep the
// table constant data.
constexpr OptionRow kOptions[] = {
    {"--dir", "", "DIR", ValueKind::kDirectory, false,
     "work in DIR (made when missing), not the current directory", TakeDir},
    {"--data-dir", "", "", ValueKind::kNone, false,
     "work in $XDG_DATA_HOME/bluefern (~/.local/share/bluefern)",
     [](Options& o, const Value&) {
       o.dataDir = true;
       return std::string();
     }},
    {"--scale", "", "N", ValueKind::kText, false,
     "show the screen N times enlarged in the window (1 to 16)", TakeScale},
    {"--fullscreen", "", "", ValueKind::kNone, false, "start in full screen (Alt+Enter toggles)",
     [](Options& o, const Value&) {
       o.window.fullscreen = true;
       return std::string();
     }},
    {"--terminal", "", "", ValueKind::kNone, false,
     "run in this terminal (the default in one, with no display)",
     [](Options& o, const Value&) {
       o.terminal = true;
       return std::string();
     }},
    {"--terminal=pixels", "", "", ValueKind::kNone, false,
     "the terminal with exact pixels, where it shows images",
     [](Options& o, const Value&) {
       // Sets terminal too, so every check on terminal covers the pixel form without naming it.
       o.terminal = o.terminalPixels = true;
       return std::string();
     }},
    {"--headless", "", "", ValueKind::kNone, false,
     "no window: the screen is kept in memory; needs --script",
     [](Options& o, const Value&) {
       o.headless = true;
       return std::string();
     }},
    {"--script", "", "FILE", ValueKind::kFile, false,
     "take keys and clicks from FILE, one command a line", TakeScript},
    {"--clock", "", "TIME", ValueKind::kText, false,
     "virtual clock from TIME 'YYYY-MM-DD HH:MM:SS' (--headless)", TakeClock},
    {"--no-mouse", "", "", ValueKind::kNone, false, "run as if no pointing device were present",
     [](Options& o, const Value&) {
       o.noMouse = true;
       return std::string();
     }},
    {"--com1", "", "DEVICE", ValueKind::kDevice, false,
     "COM1's serial device, the modem's (default /dev/ttyS0)",
     [](Options& o, const Value& v) { return TakeCom(o.com[0], "--com1", v); }},
    {"--com2", "", "DEVICE", ValueKind::kDevice, false, "COM2's serial device (default /dev/ttyS1)",
     [](Options& o, const Value& v) { return TakeCom(o.com[1], "--com2", v); }},
    {"--lpt1", "", "TARGET", ValueKind::kFile, false,
     "printer 1: a device, a file (default LPT1.TXT) or '|CMD'", TakePrinter},
    {"--lpt1-status", "", "0xNN", ValueKind::kText, false,
     "the printer reports this status byte (0x30: out of paper)", TakePrinterStatus},
    {"--lpt1-timeout", "", "S", ValueKind::kText, false,
     "the printer may take nothing for S seconds (default 20)", TakePrinterTimeout},
    {"--export", "", "FILE", ValueKind::kFile, false,
     "write every entry to FILE.vcf, FILE.csv, - (CSV) or DIR/", TakeExport},
    {"--vcard-version", "", "V", ValueKind::kText, false,
     "with --export to .vcf: 4.0 (default) or 3.0", TakeVCardVersion},
    {"--import", "", "FILE...", ValueKind::kFile, true,
     "append the entries of .vcf and .csv files and vdirs (DIR/)", TakeImport},
    {"--sync", "", "DIR/", ValueKind::kDirectory, false,
     "keep the phone book and the vdir DIR/ in step, both ways", TakeSync},
    {"--force-delete", "", "", ValueKind::kNone, false,
     "--sync, --export DIR/: go on though most would be removed",
     [](Options& o, const Value&) {
       o.exchange.forceDelete = true;
       return std::string();
     }},
    {"--dial", "", "NUMBER", ValueKind::kText, false,
     "dial NUMBER or a tel: URI (also given alone), then end", TakeDial},
    {"--region", "", "CC", ValueKind::kText, false,
     "the country you dial from (DE, US; default: the locale's)", TakeRegion},
    {"--watch", "", "", ValueKind::kNone, false,
     "listen for calls with no screen (CALLS.LOG, BLOCKED.TXT)",
     [](Options& o, const Value&) {
       o.watch = true;
       return std::string();
     }},
    {"--on-call", "", "COMMAND", ValueKind::kText, false,
     "with --watch, run COMMAND for each call (BLUEFERN_CALL_*)",
     [](Options& o, const Value& v) {
       if (!v || v->empty()) return std::string("--on-call needs a command, such as notify-send");
       o.onCall = v;
       return std::string();
     }},
    {"--calls", "", "", ValueKind::kNone, false, "print the call log CALLS.LOG and exit",
     [](Options& o, const Value&) {
       o.calls = true;
       return std::string();
     }},
    {"--help", "-h", "", ValueKind::kNone, false, "print this list and exit",
     [](Options& o, const Value&) {
       o.helpAsked = true;
       return std::string();
     }},
    {"--version", "", "", ValueKind::kNone, false, "print the version and exit",
     [](Options& o, const Value&) {
       o.versionAsked = true;
       return std::string();
     }},
};

const OptionRow* Find(const std::string& arg) {
  for (const OptionRow& row : kOptions) {
    // The alias is compared only if the row has one; otherwise an empty argument would match the
    // first row without an alias. The pointer returned stays good, since the table lives as long
    // as the program.
    if (arg == row.name || (!row.alias.empty() && arg == row.alias)) return &row;
  }
  return nullptr;
}

// The forms the program is run in, as the usage lines show them.
constexpr UsageItem Optional(std::string_view option, std::string_view other = {}) {
  // Choices not given stay empty, and ItemText stops at the first empty one, so they must be
  // filled from the left.
  return {true, {option, other}};
}
constexpr UsageItem Needed(std::string_view option, std::string_view other = {},
                           std::string_view third = {}) {
  return {false, {option, other, third}};
}
constexpr UsageItem kPlace = Optional("--dir", "--data-dir");
constexpr UsageItem kWindowForm[] = {kPlace,
                                     Optional("--scale"),
                                     Optional("--fullscreen"),
                                     Optional("--com1"),
                                     Optional("--com2"),
                                     Optional("--lpt1"),
                                     Optional("--lpt1-status"),
                                     Optional("--lpt1-timeout"),
                                     Optional("--script"),
                                     Optional("--no-mouse"),
                                     Optional("--region")};
constexpr UsageItem kTerminalForm[] = {Needed("--terminal", "--terminal=pixels"),
                                       kPlace,
                                       Optional("--com1"),
                                       Optional("--com2"),
                                       Optional("--lpt1"),
                                       Optional("--lpt1-status"),
                                       Optional("--lpt1-timeout"),
                                       Optional("--script"),
                                       Optional("--no-mouse"),
                                       Optional("--region")};
constexpr UsageItem kHeadlessForm[] = {Needed("--headless"),       Needed("--script"),
                                       Optional("--clock"),        kPlace,
                                       Optional("--com1"),         Optional("--com2"),
                                       Optional("--lpt1"),         Optional("--lpt1-status"),
                                       Optional("--lpt1-timeout"), Optional("--no-mouse"),
                                       Optional("--region")};
constexpr UsageItem kDialForm[] = {kPlace, Optional("--com1"), Optional("--com2"),
                                   Optional("--region"), Needed("--dial", "tel:URI")};
constexpr UsageItem kExportForm[] = {kPlace, Needed("--export"), Optional("--vcard-version")};
constexpr UsageItem kImportForm[] = {kPlace, Optional("--region"), Needed("--import")};
constexpr UsageItem kSyncForm[] = {kPlace, Optional("--region"), Needed("--sync"),
                                   Optional("--force-delete")};
constexpr UsageItem kWatchForm[] = {kPlace,           Optional("--com1"),  Optional("--com2"),
                                    Optional("--region"), Needed("--watch"), Optional("--on-call")};
constexpr UsageItem kCallsForm[] = {kPlace, Needed("--calls")};
constexpr UsageItem kAnswerForm[] = {Needed("--help", "-h", "--version")};
// The order here is the order of the usage lines. ParseOptions does not check arguments against
// these forms; which options go together is decided in CombinationProblem.
constexpr std::span<const UsageItem> kForms[] = {kWindowForm, kTerminalForm, kHeadlessForm,
                                                 kDialForm,   kExportForm,   kImportForm,
                                                 kSyncForm,   kWatchForm,    kCallsForm,
                                                 kAnswerForm};

// An item as the usage lines write it: "[--dir DIR | --data-dir]".
std::string ItemText(const UsageItem& item) {
  std::string text;
  for (std::string_view choice : item.choices) {
    if (choice.empty()) break;
    if (!text.empty()) text += " | ";
    text += choice;
    const OptionRow* row = Find(std::string(choice));
    // Only a full option name gets its placeholder. "tel:URI" has no row at all, and "-h" finds
    // the row of "--help" by its alias, so both are written as they stand.
    if (row != nullptr && choice == row->name && !row->placeholder.empty()) {
      text += " " + std::string(row->placeholder);
    }
  }
  return item.optional ? "[" + text + "]" : text;
}

// The usage lines, each form's items wrapped at 80 columns under its first one.
std::string MakeUsage() {
  constexpr std::size_t kColumns = 80;
  // Both beginnings are 15 characters wide, so one indent of first.size() blanks lines up the
  // wrapped items of every form.
  const std::string first = "usage: bluefern", next = "       bluefern";
  std::string text;
  for (std::span<const UsageItem> form : kForms) {
    std::string line = text.empty() ? first : next;
    for (const UsageItem& item : form) {
      std::string word = ItemText(item);
      // The 1 is the blank before the item. A line of 70 takes an item of 9, making exactly 80,
      // but one of 10 goes to the next line. Items are never split.
      if (line.size() + 1 + word.size() > kColumns) {
        text += line + "\n";
        line = std::string(first.size(), ' ');
      }
      line += " " + word;
    }
    text += line + "\n";
  }
  return text;
}

// The option as the help text shows it: "--dir DIR", "--help, -h".
std::string Shown(const OptionRow& row) {
  std::string shown(row.name);
  if (!row.alias.empty()) shown += ", " + std::string(row.alias);
  if (!row.placeholder.empty()) shown += " " + std::string(row.placeholder);
  return shown;
}

// Takes the values of the option at args[i] and moves i past them. attached is the value
// written in the same argument ("--dir=DIR"), as GNU programs take it.
std::string TakeValues(const OptionRow& row, const std::vector<std::string>& args, std::size_t& i,
                       Options& options, const Value& attached) {
  // An empty placeholder marks an option without a value. attached is set even for "--watch=", so
  // that is refused just like "--watch=1".
  if (row.placeholder.empty()) {
    if (attached) return std::string(row.name) + " takes no value";
    return row.take(options, std::string());
  }
  if (!row.several) {
    if (attached) return row.take(options, attached);
    // Nothing is left to take, and nullopt lets the option's own take function word the complaint.
    if (i + 1 >= args.size()) return row.take(options, std::nullopt);
    // The next argument is the value whatever it looks like, so "--export -" works, and a value
    // may even begin with "--". Moving i here keeps ParseOptions from reading it as an option.
    return row.take(options, args[++i]);
  }
  if (attached) {
    std::string problem = row.take(options, attached);
    if (!problem.empty()) return problem;
  } else if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
    // An option with several values must have at least one, so none before the next "--" is
    // reported as missing.
    return row.take(options, std::nullopt);
  }
  // Takes values up to the next argument that begins with "--". For "--import a.vcf b.csv --region
  // DE" i goes from 0 to 1 and 2 and stops; ParseOptions then steps to 3, "--region". After
  // "--import=a.vcf" further paths may follow in the same way.
  while (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
    std::string problem = row.take(options, args[++i]);
    if (!problem.empty()) return problem;
  }
  return "";
}

// Options that each make sense but not together.
std::string CombinationProblem(const Options& o) {
  // The checks run in order and the first that fails is the only one reported. Each relies on the
  // options as a whole, so it can run only after the last argument.
  bool exporting = o.exchange.exportPath.has_value();
  bool importing = !o.exchange.importPaths.empty();
  bool syncing = o.exchange.syncPath.has_value();
  // The three flags are added as 0 or 1, so a sum above 1 means that two kinds of exchange were
  // asked for at once.
  if ((exporting || importing || syncing) &&
      (o.headless || o.terminal || o.script || o.window.fullscreen ||
       int(exporting) + int(importing) + int(syncing) > 1)) {
    return "--export, --import and --sync run on their own, one at a time";
  }
  if (o.exchange.forceDelete && !syncing && !exporting) {
    return "--force-delete goes with --sync or --export DIR/";
  }
  if (o.vcardVersionGiven && !exporting) return "--vcard-version goes with --export";
  if ((o.watch || o.calls) && (exporting || importing || syncing || o.headless || o.terminal || o.script ||
                               o.window.fullscreen || o.window.scale != 0 || o.dial ||
                               (o.watch && o.calls))) {
    return "--watch and --calls run on their own, with no screen, one at a time";
  }
  if (o.onCall && !o.watch) return "--on-call goes with --watch";
  if (o.clockStart && !o.headless) return "--clock works only with --headless";
  if (o.headless && o.terminal) return "--headless and --terminal name two screens; give one";
  if (o.terminal && (o.window.fullscreen || o.window.scale != 0)) {
    return "--fullscreen and --scale are for the window, not --terminal";
  }
  if (o.dir && o.dataDir) return "--dir and --data-dir name two places; give one";
  if (o.headless && !o.script) {
    return std::string("--headless needs --script FILE; ") + kHeadlessHint;
  }
  return "";
}

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptions; }

std::span<const std::span<const UsageItem>> UsageForms() { return kForms; }

std::string_view UsageText() {
  // Built at the first call and kept until the program ends, which is what makes it valid to
  // return a view of it.
  static const std::string usage = MakeUsage();
  return usage;
}

std::string HelpText() {
  std::size_t width = 0;
  // The widest option sets the column of the help texts. That is "--lpt1-status 0xNN" with 18
  // characters, so "--dir DIR" with 9 is followed by 18 + 2 - 9 = 11 blanks. Shown serves both
  // loops, so the subtraction cannot go below zero.
  for (const OptionRow& row : kOptions) width = std::max(width, Shown(row).size());
  std::string text(UsageText());
  for (const OptionRow& row : kOptions) {
    std::string shown = Shown(row);
    text += "  " + shown + std::string(width + 2 - shown.size(), ' ') + std::string(row.help) +
            "\n";
  }
  return text;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The whole argument is looked up before it is split at "=", because "--terminal=pixels" is a
    // name of its own. Split first, it would be "--terminal" with a value and be refused.
    const OptionRow* row = Find(args[i]);
    Value attached;
    std::size_t equals = args[i].find('=');
    if (row == nullptr && args[i].starts_with("--") && equals != std::string::npos) {
      // Only the first "=" divides name and value, so the value may hold more: "--on-call=env A=1
      // cmd" gives "env A=1 cmd".
      row = Find(args[i].substr(0, equals));
      attached = args[i].substr(equals + 1);
    }
    std::string problem;
    if (row) {
      problem = TakeValues(*row, args, i, options, attached);
    } else if (IsTelUri(args[i])) {
      problem = TakeDial(options, args[i]);  // as the desktop entry's %u hands it over
    } else {
      // Only an unknown argument brings the usage lines with it; other problems are returned by
      // themselves.
      return {std::nullopt, "unknown option " + args[i] + "\n" + std::string(UsageText())};
    }
    if (!problem.empty()) return {std::nullopt, problem};
    // Help and version answer at once: later arguments are not read and combinations not checked,
    // so "--help" works beside options that would clash. A problem in an earlier argument has
    // already ended the parsing.
    if (options.helpAsked || options.versionAsked) return {options, ""};
  }
  std::string problem = CombinationProblem(options);
  if (!problem.empty()) return {std::nullopt, problem};
  return {options, ""};
}

}  // namespace bluefern
