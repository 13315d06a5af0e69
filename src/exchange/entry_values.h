// An entry as other programs' files hold it: the ten field values as UTF-8 text of any
// length, and the step between that and a phone-book record, which reports every value that
// had to be cut to its field's width.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "exchange/charset.h"
#include "store/phone_record.h"

namespace bluefern {

// Field k (1 to 10) is values[k - 1]; an empty value leaves the field blank.
using EntryValues = std::array<std::string, kFieldCount>;

// The numbers of the fields, for code that fills or reads them by name.
namespace field {
inline constexpr int kFirstName = 1, kLastName = 2, kAddress1 = 3, kAddress2 = 4, kCity = 5,
                     kState = 6, kZip = 7, kPhone = 8, kCountry = 9, kComment = 10;
}  // namespace field

struct ConvertedEntry {
  PhoneRecord record;
  std::vector<int> cutFields;  // the fields (1 to 10) whose text was longer than the field
  // What else became of a field's text on its way to code page 437, field by field.
  std::vector<std::pair<int, TextChanges>> changedFields;
  // One phrase for each change that lost something, "LastName cut to 20 characters", in
  // field order; words written in Latin letters are only counted, in changedFields.
  std::vector<std::string> Changes() const;
};

// The record for the values, converted to code page 437, each field cut at its width and
// padded with blanks.
ConvertedEntry RecordFromValues(const EntryValues& values);
// The fields as UTF-8, without the blanks and NULs that pad them.
EntryValues ValuesFromRecord(const PhoneRecord& record);
// True when every field is empty once trimmed.
bool IsEmpty(const EntryValues& values);
// True for an entry of nothing but blanks and NULs.
bool IsEmptyRecord(const PhoneRecord& record);

}  // namespace bluefern
