/*
 * Carries field values between UTF-8 text and code page 437 records, and tests either form for
 * emptiness. RecordFromValues converts before it measures, as the width applies to the converted
 * text, and logs changed and cut fields by number. Changes later turns those logs into phrases.
 */
#include "exchange/entry_values.h"

#include <algorithm>

namespace bluefern {
namespace {

bool IsPad(char c) { return c == ' ' || c == '\0'; }

}  // namespace

ConvertedEntry RecordFromValues(const EntryValues& values) {
  ConvertedEntry entry{BlankRecord, {}, {}};
  for (int k = 1; k <= kFieldCount; ++k) {
    TextChanges changes;
    std::string text = Cp437FromUtf8(values[k - 1], &changes);
    if (changes.Any()) entry.changedFields.emplace_back(k, changes);
    // Blanks past the width lose nothing.
    while (text.size() > static_cast<std::size_t>(kFields[k - 1].width) && text.back() == ' ') {
      text.pop_back();
    }
    // Tested once surplus blanks are gone: at width 20, 22 characters ending in two blanks shrink
    // to 20 and count as whole, while 22 ending in one stop at 21 and are listed as cut.
    if (text.size() > static_cast<std::size_t>(kFields[k - 1].width)) entry.cutFields.push_back(k);
    AssignField(entry.record, k, text);
  }
  return entry;
}

std::vector<std::string> ConvertedEntry::Changes() const {
  auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::vector<std::string> out;
  for (int k = 1; k <= kFieldCount; ++k) {
    const FieldInfo& field = kFields[k - 1];
    // A field may be listed here and in cutFields too, giving up to three phrases; one with
    // neither controls nor lost characters gives none here.
    for (const auto& [changed, what] : changedFields) {
      if (changed != k) continue;
      if (what.controls > 0) {
        out.push_back(std::string(field.name) + ": " +
                      count(what.controls, "control character", "control characters") +
                      " made blank");
      }
      if (what.lost > 0) {
        out.push_back(std::string(field.name) + ": " +
                      count(what.lost, "character", "characters") +
                      " that code page 437 lacks made \"?\"");
      }
    }
    if (std::find(cutFields.begin(), cutFields.end(), k) != cutFields.end()) {
      out.push_back(std::string(field.name) + " cut to " + std::to_string(field.width) +
                    " characters");
    }
  }
  return out;
}

EntryValues ValuesFromRecord(const PhoneRecord& record) {
  EntryValues values;
  for (int k = 1; k <= kFieldCount; ++k) {
    // Only the end is stripped, so leading and inner blanks stay in the value.
    std::string text = FieldText(record, k);
    while (!text.empty() && IsPad(text.back())) text.pop_back();
    values[k - 1] = Utf8FromCp437(text);
  }
  return values;
}

// Tabs and line ends count as empty here, whereas IsEmptyRecord passes over blanks and NULs alone.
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
