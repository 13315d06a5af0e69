/*
 * Moves text in and out of a record by treating it as the raw bytes of the file. Access by field
 * number goes through the offsets and widths in kFields, while the sample entry names its fields
 * directly.
 */
#include "store/phone_record.h"

#include <cassert>

namespace bluefern {

std::span<const std::uint8_t, kRecordBytes> PhoneRecord::Bytes() const {
  return std::span<const std::uint8_t, kRecordBytes>(reinterpret_cast<const std::uint8_t*>(this),
                                                     kRecordBytes);
}

std::span<std::uint8_t, kRecordBytes> PhoneRecord::Bytes() {
  return std::span<std::uint8_t, kRecordBytes>(reinterpret_cast<std::uint8_t*>(this), kRecordBytes);
}

// The assert is gone in a build with NDEBUG, where k = 0 would index before the table.
std::string FieldText(const PhoneRecord& record, int k) {
  assert(k >= 1 && k <= kFieldCount);
  const FieldInfo& field = kFields[k - 1];
  const char* start = reinterpret_cast<const char*>(&record) + field.offset;
  return std::string(start, static_cast<std::size_t>(field.width));
}

void AssignField(PhoneRecord& record, int k, std::string_view text) {
  assert(k >= 1 && k <= kFieldCount);
  const FieldInfo& field = kFields[k - 1];
  char* start = reinterpret_cast<char*>(&record) + field.offset;
  // Runs over the full width so that no old byte survives: "USA" in Country becomes 3 letters and
  // 27 blanks.
  for (int i = 0; i < field.width; ++i) {
    start[i] = static_cast<std::size_t>(i) < text.size() ? text[i] : ' ';
  }
}

PhoneRecord SampleEntry() {
  // The NULs are all overwritten, since the ten assignments cover the 272 bytes.
  PhoneRecord record = BlankRecord;
  AssignField(record.FirstName, "Margaret");
  AssignField(record.LastName, "Holloway");
  AssignField(record.Address1, "1742 Juniper Lane");
  AssignField(record.Address2, "Apt. 3B");
  AssignField(record.City, "Springfield");
  AssignField(record.State, "Illinois");
  AssignField(record.Zip, "62704");
  AssignField(record.Phone, "(555) 010-4477");
  AssignField(record.Country, "USA");
  AssignField(record.Comment, "Sample entry: change it or erase it.");
  return record;
}

}  // namespace bluefern
