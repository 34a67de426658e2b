// A set of unsigned 32-bit indexes kept as sorted, disjoint, non-adjacent runs, so that no memory
// or per-call work grows with the number of indexes: {0 .. 0xFFFFFFFE} is one run. Lookups are
// binary searches; a change touches only the runs it joins or splits (and moves the later ones
// up or down), and the set operations and shifts are one pass over the runs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vh {

struct IndexRun {
  uint32_t first = 0;
  uint32_t last = 0;  // inclusive
  bool operator==(const IndexRun&) const = default;
};

class IndexRuns {
 public:
  IndexRuns() = default;
  // The indexes [first, last]; none when last < first.
  static IndexRuns of_interval(uint64_t first, uint64_t last);

  const std::vector<IndexRun>& runs() const { return runs_; }
  bool empty() const { return runs_.empty(); }
  bool operator==(const IndexRuns&) const = default;

  // The number of indexes (2^32 for the whole space).
  uint64_t count() const { return count_; }
  uint32_t hash() const;
  bool contains(uint32_t index) const;
  // The indexes of [first, last] that the set holds; 0 when last < first.
  uint64_t count_in(uint64_t first, uint64_t last) const;
  // The smallest index >= value, the largest index <= value.
  std::optional<uint32_t> at_or_above(uint64_t value) const;
  std::optional<uint32_t> at_or_below(int64_t value) const;

  void add(uint64_t first, uint64_t last);
  void remove(uint64_t first, uint64_t last);
  // One pass over both sets of runs.
  void add_all(const IndexRuns& other);
  void remove_all(const IndexRuns& other);
  // Indexes at or above start move by delta (dropped when they would leave 0 .. 0xFFFFFFFF);
  // with a negative delta the indexes from start + delta up to start are dropped.
  void shift(uint32_t start, int32_t delta);

  // "1-3 7": the runs in ascending order, a single index alone.
  std::string text() const;

 private:
  // Appends [first, last] (at or above every run held), joining the last run when they touch.
  void append_joining(uint64_t first, uint64_t last);
  void recount();

  std::vector<IndexRun> runs_;
  uint64_t count_ = 0;  // kept with every change, so that counting is no walk
};

}  // namespace vh
