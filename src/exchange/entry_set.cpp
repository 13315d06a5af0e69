/*
 * Looks records up by a hash of their bytes, which leads to indexes, not to copies. One run of
 * indexes spans two vectors: first the set's own known records, then the caller's added ones.
 * Hashing and comparing both take NUL as a blank, so equal entries share a hash, and the byte
 * comparison settles chance matches.
 */
#include "exchange/entry_set.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace bluefern {
namespace {

// The entry as the doubles check compares it: a NUL, which an unfilled field holds, is a blank.
PhoneRecord NulsAsBlanks(PhoneRecord record) {
  std::replace(record.Bytes().begin(), record.Bytes().end(), std::uint8_t{0}, std::uint8_t{' '});
  return record;
}

std::size_t Hash(const PhoneRecord& trimmed) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(trimmed.Bytes().data()), kRecordBytes));
}

// Blanks both sides itself, because records reached through added_ are still as the caller stored
// them.
bool SameEntry(const PhoneRecord& a, const PhoneRecord& b) {
  auto blank = [](std::uint8_t byte) { return byte == 0 ? std::uint8_t{' '} : byte; };
  return std::equal(a.Bytes().begin(), a.Bytes().end(), b.Bytes().begin(),
                    [&](std::uint8_t x, std::uint8_t y) { return blank(x) == blank(y); });
}

}  // namespace

EntrySet::EntrySet(std::vector<PhoneRecord> known, const std::vector<PhoneRecord>& added)
    : known_(std::move(known)), added_(added) {
  byHash_.reserve(known_.size());
  for (std::size_t i = 0; i < known_.size(); ++i) {
    known_[i] = NulsAsBlanks(known_[i]);
    Remember(known_[i], i);
  }
}

bool EntrySet::Contains(const PhoneRecord& record) const {
  auto [from, to] = byHash_.equal_range(Hash(NulsAsBlanks(record)));
  return std::any_of(from, to, [&](const auto& hit) { return SameEntry(record, At(hit.second)); });
}

void EntrySet::RememberAdded(const PhoneRecord& record) {
  // The record must already be appended: with 30 known and 3 added the index is 32, which At
  // resolves to added_[2].
  Remember(NulsAsBlanks(record), known_.size() + added_.size() - 1);
}

const PhoneRecord& EntrySet::At(std::size_t index) const {
  return index < known_.size() ? known_[index] : added_[index - known_.size()];
}

void EntrySet::Remember(const PhoneRecord& trimmed, std::size_t index) {
  byHash_.emplace(Hash(trimmed), index);
}

}  // namespace bluefern
