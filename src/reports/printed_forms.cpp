#include "reports/printed_forms.h"

#include "reports/search_text.h"
#include "toolkit/field_rules.h"

namespace bluefern {
namespace {

// A field's text without the blanks that pad it.
std::string UnpaddedField(const PhoneRecord& entry, int k) {
  return TrimBlanks(FieldText(entry, k));
}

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
          UnpaddedField(entry, kFirstName),
          UnpaddedField(entry, kLastName),
          UnpaddedField(entry, kAddress1),
          UnpaddedField(entry, kAddress2),
          UnpaddedField(entry, kCity) + ",  " + UnpaddedField(entry, kState) + "   " + UnpaddedField(entry, kZip),
          UnpaddedField(entry, kCountry),
          UnpaddedField(entry, kPhone),
          UnpaddedField(entry, kComment),
          rule};
}

std::vector<std::string> LabelLines(const PhoneRecord& entry) {
  return {UnpaddedField(entry, kFirstName) + " " + UnpaddedField(entry, kLastName),
          UnpaddedField(entry, kAddress1),
          UnpaddedField(entry, kAddress2),
          UnpaddedField(entry, kCity) + ", " + UnpaddedField(entry, kState) + "   " + UnpaddedField(entry, kZip),
          UnpaddedField(entry, kCountry),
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
