// A set of screen rows, 0 to 479: how the framebuffer tells a presenting backend which rows
// changed since it last took them, so that the backend need copy out only those.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display/geometry.h"

namespace bluefern {

class RowSet {
 public:
  // Consecutive rows first to last, both included.
  struct Run {
    int first = 0;
    int last = 0;
    friend bool operator==(const Run&, const Run&) = default;
  };

  // Adds the rows first to last, both included; the part off the screen is dropped.
  void Add(int first, int last);
  void Add(int row) { Add(row, row); }

  bool Contains(int row) const;
  bool IsEmpty() const;
  // The rows of the set as runs of consecutive rows, top first: one copy for each run.
  std::vector<Run> Runs() const;

  friend bool operator==(const RowSet&, const RowSet&) = default;

 private:
  static constexpr int kWordBits = 64;
  std::array<std::uint64_t, (kScreenHeight + kWordBits - 1) / kWordBits> words_{};
};

}  // namespace bluefern
