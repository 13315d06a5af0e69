// One phone-book entry as it lies in the file: 272 bytes, ten fixed-width fields padded with
// blanks, no terminator. File layout and memory layout are the same.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kStore);

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bluefern {

inline constexpr int kRecordBytes = 272;
inline constexpr int kFieldCount = 10;

struct PhoneRecord {
  std::array<char, 20> FirstName;
  std::array<char, 20> LastName;
  std::array<char, 30> Address1;
  std::array<char, 30> Address2;
  std::array<char, 20> City;
  std::array<char, 20> State;
  std::array<char, 20> Zip;
  std::array<char, 14> Phone;
  std::array<char, 30> Country;
  std::array<char, 68> Comment;

  // The record's bytes as they are written to the file.
  std::span<const std::uint8_t, kRecordBytes> Bytes() const;
  std::span<std::uint8_t, kRecordBytes> Bytes();
};
static_assert(sizeof(PhoneRecord) == kRecordBytes, "a record is exactly 272 bytes");
static_assert(offsetof(PhoneRecord, Phone) == 160 && offsetof(PhoneRecord, Comment) == 204);

// The ten fields in record order, numbered 1 to 10 in the rest of the program.
struct FieldInfo {
  const char* name;  // the field's name, e.g. "FirstName"
  std::size_t offset;
  int width;
};
inline constexpr std::array<FieldInfo, kFieldCount> kFields = {{
    {"FirstName", offsetof(PhoneRecord, FirstName), 20},
    {"LastName", offsetof(PhoneRecord, LastName), 20},
    {"Address1", offsetof(PhoneRecord, Address1), 30},
    {"Address2", offsetof(PhoneRecord, Address2), 30},
    {"City", offsetof(PhoneRecord, City), 20},
    {"State", offsetof(PhoneRecord, State), 20},
    {"Zip", offsetof(PhoneRecord, Zip), 20},
    {"Phone", offsetof(PhoneRecord, Phone), 14},
    {"Country", offsetof(PhoneRecord, Country), 30},
    {"Comment", offsetof(PhoneRecord, Comment), 68},
}};

// The number of the Phone field.
inline constexpr int kPhoneField = 8;
static_assert(kFields[kPhoneField - 1].offset == offsetof(PhoneRecord, Phone));

// The 272 NUL bytes that clear a record before it is filled.
inline constexpr PhoneRecord BlankRecord{};

// All bytes of field k (1 to 10), trailing blanks and NULs included.
std::string FieldText(const PhoneRecord& record, int k);
// Copies text into field k from the left, cut at the field's width, the rest blanks.
void AssignField(PhoneRecord& record, int k, std::string_view text);
template <std::size_t N>
void AssignField(std::array<char, N>& field, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) field[i] = i < text.size() ? text[i] : ' ';
}

// The entry a new or emptied phone book starts with.
PhoneRecord SampleEntry();

}  // namespace bluefern
