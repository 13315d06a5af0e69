#include "exchange/entry_values.h"

#include "exchange/charset.h"

namespace bluefern {
namespace {

bool IsPad(char c) { return c == ' ' || c == '\0'; }

}  // namespace

ConvertedEntry RecordFromValues(const EntryValues& values) {
  ConvertedEntry entry{BlankRecord, {}};
  for (int k = 1; k <= kFieldCount; ++k) {
    std::string text = Cp437FromUtf8(values[k - 1]);
    // Blanks past the width lose nothing.
    while (text.size() > static_cast<std::size_t>(kFields[k - 1].width) && text.back() == ' ') {
      text.pop_back();
    }
    if (text.size() > static_cast<std::size_t>(kFields[k - 1].width)) entry.cutFields.push_back(k);
    AssignField(entry.record, k, text);
  }
  return entry;
}

EntryValues ValuesFromRecord(const PhoneRecord& record) {
  EntryValues values;
  for (int k = 1; k <= kFieldCount; ++k) {
    std::string text = FieldText(record, k);
    while (!text.empty() && IsPad(text.back())) text.pop_back();
    values[k - 1] = Utf8FromCp437(text);
  }
  return values;
}

bool IsEmpty(const EntryValues& values) {
  for (const std::string& value : values) {
    if (value.find_first_not_of(" \t\r\n") != std::string::npos) return false;
  }
  return true;
}

bool IsEmptyRecord(const PhoneRecord& record) {
  for (std::uint8_t byte : record.Bytes()) {
    if (!IsPad(static_cast<char>(byte))) return false;
  }
  return true;
}

}  // namespace bluefern
