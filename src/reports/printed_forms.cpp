/*
 * Lays out an entry as lines of text for the list and the labels; nothing is printed here. An
 * empty field still takes its line, so a form's height is the same whatever the entry holds.
 */
#include "reports/printed_forms.h"

#include "reports/search_text.h"
#include "toolkit/field_rules.h"

namespace bluefern {
namespace {

std::string Trimmed(const PhoneRecord& entry, int k) { return TrimBlanks(FieldText(entry, k)); }

// Passed to FieldText as field numbers, so the order and the start at 1 must match its numbering.
enum Field {
  kFirstName = 1,
  kLastName,
  kAddress1,
  kAddress2,
  kCity,
  kState,
  kZip,
  kPhone,
  kCountry,
  kComment
};

}  // namespace

std::vector<std::string> ListEntryLines(const PhoneRecord& entry) {
  const std::string rule(kLongestPrintedLine, '-');
  return {"",
          "",
          rule,
          Trimmed(entry, kFirstName),
          Trimmed(entry, kLastName),
          Trimmed(entry, kAddress1),
          Trimmed(entry, kAddress2),
          Trimmed(entry, kCity) + ",  " + Trimmed(entry, kState) + "   " + Trimmed(entry, kZip),
          Trimmed(entry, kCountry),
          Trimmed(entry, kPhone),
          Trimmed(entry, kComment),
          rule};
}

std::vector<std::string> LabelLines(const PhoneRecord& entry) {
  // The empty last line is one of the label's six: without it the next label would start a line
  // early.
  return {Trimmed(entry, kFirstName) + " " + Trimmed(entry, kLastName),
          Trimmed(entry, kAddress1),
          Trimmed(entry, kAddress2),
          Trimmed(entry, kCity) + ", " + Trimmed(entry, kState) + "   " + Trimmed(entry, kZip),
          Trimmed(entry, kCountry),
          ""};
}

std::vector<std::string> TestLabelLines() {
  return {"FirstName LastName",
          "Address Line Number #1",
          "Address Line Number #2",
          "City,      State       Zip",
          "Country",
          ""};
}

}  // namespace bluefern
