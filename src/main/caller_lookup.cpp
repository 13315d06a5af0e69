/*
 * Matches a reported number against the phone book's raw records and words the result for the
 * screen and the log. FindCaller scans a view of the records, first comparing trailing digits and
 * then asking SameNumber, which also weighs the user's region and the entry's country.
 * FindCallerInFile wraps that scan in opening and closing the book. The entry found, or its
 * absence, then steers CallerWho, CallerNumberShown and LogOf.
 */
#include "main/caller_lookup.h"

#include <string>

#include "numbers/caller_number.h"
#include "numbers/country.h"
#include "platform/clock.h"
#include "platform/display/font_data.h"
#include "platform/text/cp437.h"
#include "toolkit/field_rules.h"

namespace bluefern {
namespace {

// Cuts trailing blanks and NULs, then everything from the first NUL left inside: "Ann", NUL, "xy"
// and two blanks gives "Ann". For a field of blanks alone, find_last_not_of returns npos, and npos
// + 1 wraps to 0, which erases the whole text.
std::string FieldOf(const std::uint8_t* record, const FieldInfo& field) {
  std::string text(reinterpret_cast<const char*>(record) + field.offset, field.width);
  text.erase(text.find_last_not_of(std::string_view(" \0", 2)) + 1);
  std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.erase(nul);
  return TrimBlanks(text);
}

}  // namespace

std::string Utf8OfEntryText(const std::string& text) {
  std::string utf8;
  // The cast keeps bytes from 128 up from becoming negative indexes where char is signed.
  for (char c : text) AppendUtf8(utf8, kCp437Unicode[static_cast<unsigned char>(c)]);
  return utf8;
}

std::optional<CallerEntry> FindCaller(const PhoneBook& book, RecordNumber count,
                                      const CallerNumber& number,
                                      const std::optional<Region>& from) {
  if (number.state != NumberState::kNumber || count <= 0) return std::nullopt;
  const std::string tail = TailDigits(number.digits);
  // An empty tail would equal the tail of any Phone field that yields none, so the quick
  // comparison would filter nothing there.
  if (tail.empty()) return std::nullopt;
  // The record pointers below lead into this view, so it must outlive the loop; FieldOf copies
  // what is returned.
  std::unique_ptr<FileView> view = book.ViewRecords(count);
  std::span<const std::uint8_t> bytes = view->Bytes();
  // kPhoneField counts from 1, while the literal indexes into kFields further down count from 0.
  const FieldInfo& phoneField = kFields[kPhoneField - 1];
  for (RecordNumber n = 0; n < count; ++n) {
    // Widened before the multiplication so that the byte offset is computed in std::size_t.
    const std::uint8_t* record = bytes.data() + static_cast<std::size_t>(n) * sizeof(PhoneRecord);
    std::string_view phone(reinterpret_cast<const char*>(record) + phoneField.offset,
                           phoneField.width);
    // The quick look first: the library reads only the few numbers that end alike.
    if (TailDigits(phone) != tail) continue;
    std::string written = FieldOf(record, phoneField);
    std::string countryField = FieldOf(record, kFields[8]);
    std::optional<Region> country = RegionOfCountryField(countryField);
    if (!SameNumber(number.digits, written, from, country)) continue;
    std::string name = FieldOf(record, kFields[0]);
    std::string last = FieldOf(record, kFields[1]);
    // The blank goes in only between two names, so an entry with just a last name gets no leading
    // blank.
    if (!last.empty()) name += (name.empty() ? "" : " ") + last;
    // Record numbers are handed out from 1, so the first record, n = 0, becomes 1. An entry
    // without a name is called by its number as written.
    return CallerEntry{n + 1, name.empty() ? written : name, written, countryField};
  }
  return std::nullopt;
}

std::optional<CallerEntry> FindCallerInFile(Files& files, const CallerNumber& number,
                                            const std::optional<Region>& from) {
  if (number.state != NumberState::kNumber || !files.IsFileOrFail(kPhoneBookName)) {
    return std::nullopt;
  }
  PhoneBook book(files);
  RecordNumber count = book.OpenAsItIs();
  std::optional<CallerEntry> entry = FindCaller(book, count, number, from);
  book.Close();
  return entry;
}

std::string CallerWho(const CallerId& caller, const std::optional<CallerEntry>& entry) {
  if (entry) return entry->name;
  if (caller.name.state == NameState::kName) return caller.name.text;
  switch (caller.number.state) {
    case NumberState::kPrivate:
      return "Private number";
    case NumberState::kUnavailable:
    case NumberState::kNone:
      return "Number unavailable";
    default:
      break;
  }
  // Reached when the number's state gave no wording of its own, for example a number reported
  // together with a private name.
  if (caller.name.state == NameState::kPrivate) return "Private number";
  return "Unknown caller";
}

std::string CallerNumberShown(const CallerId& caller, const std::optional<CallerEntry>& entry) {
  if (entry) return entry->phone;
  if (caller.number.state == NumberState::kNumber) return caller.number.digits;
  return "";
}

LoggedCall LogOf(const std::string& when, const CallerId& caller,
                 const std::optional<CallerEntry>& entry, const std::string& done) {
  LoggedCall call{when, ReportedNumber(caller.number), ReportedName(caller.name),
                  entry ? Utf8OfEntryText(entry->name) : "", done, ""};
  for (const std::string& problem : caller.problems) {
    // Several problems share one field, joined as "first; second".
    call.problems += (call.problems.empty() ? "" : "; ") + problem;
  }
  return call;
}

std::string IsoTime(std::int64_t civilMs) {
  CivilTime t = MsToCivil(civilMs);
  auto digits = [](int value, std::size_t width) {
    std::string text = std::to_string(value);
    // The comparison guards the unsigned subtraction, which would wrap for a value wider than its
    // field. Month 7 becomes "07".
    return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
  };
  return digits(t.year, 4) + "-" + digits(t.month, 2) + "-" + digits(t.day, 2) + "T" +
         digits(t.hour, 2) + ":" + digits(t.minute, 2) + ":" + digits(t.second, 2);
}

}  // namespace bluefern
