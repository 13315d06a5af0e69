/*
 * Keeps the set as one bit for each row, row r at bit r % 64 of word r / 64. Add sets whole spans
 * of bits at once, and Runs reads them back row by row through Contains.
 */
#include "platform/display/row_set.h"

#include <algorithm>

namespace bluefern {

void RowSet::Add(int first, int last) {
  // A range wholly off the screen ends up with first > last, so the loop adds nothing.
  first = std::max(first, 0);
  last = std::min(last, kScreenHeight - 1);
  // A word at a time: a glyph's 16 rows touch one or two words.
  while (first <= last) {
    const int word = first / kWordBits;
    const int from = first % kWordBits;
    const int to = std::min(last - word * kWordBits, kWordBits - 1);
    const int count = to - from + 1;
    // A full word is a case of its own because shifting a 64-bit value by 64 is undefined. Rows 60
    // to 70 take 4 bits from bit 60 of word 0, then 7 from bit 0 of word 1.
    const std::uint64_t bits =
        count == kWordBits ? ~std::uint64_t{0} : ((std::uint64_t{1} << count) - 1);
    words_[word] |= bits << from;
    first = (word + 1) * kWordBits;
  }
}

bool RowSet::Contains(int row) const {
  if (row < 0 || row >= kScreenHeight) return false;
  return (words_[row / kWordBits] >> (row % kWordBits)) & 1;
}

bool RowSet::IsEmpty() const {
  return std::all_of(words_.begin(), words_.end(), [](std::uint64_t w) { return w == 0; });
}

std::vector<RowSet::Run> RowSet::Runs() const {
  std::vector<Run> runs;
  for (int row = 0; row < kScreenHeight; ++row) {
    if (!Contains(row)) continue;
    if (!runs.empty() && runs.back().last == row - 1) {
      runs.back().last = row;
    } else {
      runs.push_back({row, row});
    }
  }
  return runs;
}

}  // namespace bluefern
