// The order a sort on one field puts the phone book in, worked out in memory.
//
// The sort's result is that of an exchange sort run on the file: passes over all adjacent
// pairs, exchanging a pair whose first key is greater, until a pass exchanges nothing or the
// user stops the sort after some pass. Keys are the field's bytes with a-z folded to A-Z,
// compared as unsigned bytes; equal keys are never exchanged. These functions give that
// result without running the passes: the final order is the stable ascending order, the
// order after k passes and the number of passes follow from it.
//
// An order is a permutation: order[j] is the index (from 0) of the record that stands at
// position j afterwards.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kStore);

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/phone_record.h"

namespace bluefern {

using RecordOrder = std::vector<std::uint32_t>;

// The sort key of field k (1 to 10): all of its bytes, a-z turned into A-Z.
std::string SortKey(const PhoneRecord& record, int k);
// Negative, zero or positive as a's key of field k is below, equal to or above b's.
int CompareKeys(const PhoneRecord& a, const PhoneRecord& b, int k);

// The order of a completed sort: stable ascending by the key of field k.
RecordOrder SortedOrder(std::span<const PhoneRecord> records, int k);
// The number of passes the exchange sort runs to the end: one more than the most places any
// record has to move toward the front (every pass moves it one place while a greater key
// stands before it), so at least 1, and 1 for fewer than two records. sorted is SortedOrder.
std::int64_t PassCount(const RecordOrder& sorted);
// The order after the first `passes` passes (at least 1), from the completed one: a pass
// carries the greatest key seen so far toward the end, so k passes together hold back the k
// greatest keys seen so far and let the least of the others out, which a heap of k entries
// does in one sweep.
RecordOrder OrderAfterPasses(const RecordOrder& sorted, std::int64_t passes);

}  // namespace bluefern
