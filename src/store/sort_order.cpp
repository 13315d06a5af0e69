#include "store/sort_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <queue>

namespace bluefern {
namespace {

constexpr std::array<std::uint8_t, 256> MakeFold() {
  std::array<std::uint8_t, 256> fold{};
  for (int c = 0; c < 256; ++c) {
    fold[c] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return fold;
}
constexpr std::array<std::uint8_t, 256> kFold = MakeFold();

const std::uint8_t* FieldBytes(const PhoneRecord& record, int k) {
  return record.Bytes().data() + kFields[k - 1].offset;
}

int CompareFolded(const std::uint8_t* a, const std::uint8_t* b, int width) {
  for (int i = 0; i < width; ++i) {
    int d = int{kFold[a[i]]} - int{kFold[b[i]]};
    if (d != 0) return d;
  }
  return 0;
}

// The first eight folded key bytes as one number that compares as they do, so that most
// comparisons of a sort need no look at the records.
std::uint64_t Prefix(const std::uint8_t* key, int width) {
  std::uint64_t prefix = 0;
  for (int i = 0; i < 8; ++i) prefix = prefix << 8 | (i < width ? kFold[key[i]] : 0);
  return prefix;
}

}  // namespace

std::string SortKey(const PhoneRecord& record, int k) {
  const std::uint8_t* bytes = FieldBytes(record, k);
  std::string key(static_cast<std::size_t>(kFields[k - 1].width), '\0');
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(kFold[bytes[i]]);
  return key;
}

int CompareKeys(const PhoneRecord& a, const PhoneRecord& b, int k) {
  return CompareFolded(FieldBytes(a, k), FieldBytes(b, k), kFields[k - 1].width);
}

RecordOrder SortedOrder(std::span<const PhoneRecord> records, int k) {
  const int width = kFields[k - 1].width;
  struct Entry {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Entry> index(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    index[i] = {Prefix(FieldBytes(records[i], k), width), static_cast<std::uint32_t>(i)};
  }
  std::stable_sort(index.begin(), index.end(), [&](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (width <= 8) return false;
    return CompareFolded(FieldBytes(records[a.index], k) + 8, FieldBytes(records[b.index], k) + 8,
                         width - 8) < 0;
  });
  RecordOrder order(records.size());
  for (std::size_t j = 0; j < index.size(); ++j) order[j] = index[j].index;
  return order;
}

std::int64_t PassCount(const RecordOrder& sorted) {
  // The record that must travel furthest toward the front has no smaller key behind it, so
  // its distance is exactly the number of greater keys before it; no record has more.
  std::int64_t most = 0;
  for (std::size_t j = 0; j < sorted.size(); ++j) {
    most = std::max<std::int64_t>(
        most, static_cast<std::int64_t>(sorted[j]) - static_cast<std::int64_t>(j));
  }
  return most + 1;
}

RecordOrder OrderAfterPasses(const RecordOrder& sorted, std::int64_t passes) {
  if (passes >= PassCount(sorted) - 1) return sorted;
  const std::size_t n = sorted.size();
  // rank[i]: where record i ends in the completed sort; ranks order records as the sort's
  // comparisons do, equal keys by their place in the file.
  std::vector<std::uint32_t> rank(n);
  for (std::size_t j = 0; j < n; ++j) rank[sorted[j]] = static_cast<std::uint32_t>(j);
  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> held;
  RecordOrder order;
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    held.push(rank[i]);
    if (static_cast<std::int64_t>(held.size()) > passes) {
      order.push_back(sorted[held.top()]);
      held.pop();
    }
  }
  for (; !held.empty(); held.pop()) order.push_back(sorted[held.top()]);
  return order;
}

}  // namespace bluefern
