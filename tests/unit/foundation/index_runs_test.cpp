/*
 * Exercises a set of 32-bit indexes stored as sorted, disjoint runs with inclusive ends. Sets are
 * built by adding intervals, changed by removing or shifting, and compared through text(), which
 * prints the runs in order. Several cases sit at 0xFFFFFFFF, where 32-bit arithmetic on run ends
 * or counts would wrap.
 */
#include "runtime/foundation/index_runs.h"

#include <gtest/gtest.h>

#include <vector>

namespace vh {
namespace {

IndexRuns of(std::vector<uint32_t> indexes) {
  IndexRuns r;
  for (uint32_t i : indexes) r.add(i, i);
  return r;
}

// The hash as a loop over the indexes one by one.
uint32_t hash_by_index(const IndexRuns& r) {
  uint32_t h = uint32_t(r.count());
  // The counter is 64 bits wide because a run may end at 0xFFFFFFFF, which a 32-bit counter could
  // not pass, so the loop would never end.
  for (const IndexRun& run : r.runs())
    for (uint64_t i = run.first; i <= run.last; i++) h = h * 31 + uint32_t(i);
  return h;
}

TEST(IndexRuns, AddAndRemoveKeepDisjointRuns) {
  IndexRuns r = of({5, 1, 3, 2, 9, 10});
  EXPECT_EQ(r.text(), "1-3 5 9-10");
  // 4-8 covers 5 and touches 3 and 9, so all three runs join into one.
  r.add(4, 8);
  EXPECT_EQ(r.text(), "1-10");
  r.remove(3, 3);
  r.remove(9, 100);
  EXPECT_EQ(r.text(), "1-2 4-8");
  EXPECT_EQ(r.count(), 7u);
  EXPECT_EQ(r.count_in(2, 5), 3u);
  EXPECT_EQ(*r.at_or_above(3), 4u);
  EXPECT_EQ(*r.at_or_below(3), 2u);
  EXPECT_FALSE(r.at_or_above(9));
  EXPECT_FALSE(r.at_or_below(0));
  EXPECT_TRUE(r.contains(4));
  EXPECT_FALSE(r.contains(3));
}

TEST(IndexRuns, TopOfTheSpace) {
  IndexRuns full = IndexRuns::of_interval(0, 0xFFFFFFFEu);
  EXPECT_EQ(full.runs().size(), 1u);
  EXPECT_EQ(full.count(), 0xFFFFFFFFull);
  full.add(0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_EQ(full.count(), 0x100000000ull);
  full.remove(1, 0xFFFFFFFFu);
  EXPECT_EQ(full.text(), "0");
  IndexRuns top = IndexRuns::of_interval(0xFFFFFFF0u, 0x1FFFFFFFFull);  // clipped at the top
  EXPECT_EQ(top.text(), "4294967280-4294967295");
}

// Indexes from start upwards move by delta. A negative delta first deletes those it moves over:
// shifting from 3 by -2 removes 1 and 2, then 3 becomes 1 and 7 becomes 5. Indexes that would fall
// below 0 are dropped.
TEST(IndexRuns, Shifts) {
  struct Case {
    std::vector<uint32_t> in;
    uint32_t start;
    int32_t delta;
    const char* want;
  } cases[] = {
      {{0, 1, 2, 5}, 2, -1, "0-1 4"},
      {{0, 1, 2, 5}, 2, 3, "0-1 5 8"},
      {{3}, 0, -5, ""},
      {{0, 1, 2, 3, 7}, 3, -2, "0-1 5"},
      {{1, 0xFFFFFFF0u, 0xFFFFFFFFu}, 2, 0x10, "1"},  // moved past 0xFFFFFFFF: dropped
      {{1, 0xFFFFFFF0u}, 0, 0xF, "16 4294967295"},
  };
  for (const Case& c : cases) {
    IndexRuns r = of(c.in);
    r.shift(c.start, c.delta);
    EXPECT_EQ(r.text(), c.want) << c.start << " by " << c.delta;
  }
}

TEST(IndexRuns, RunHashMatchesTheLoop) {
  // The hash starts from the count: 2, then 2 * 31 + 1 = 63, then 63 * 31 + 2 = 1955.
  EXPECT_EQ(of({1, 2}).hash(), 1955u);
  EXPECT_EQ(IndexRuns{}.hash(), 0u);
  for (IndexRuns r : {of({0, 2, 3, 4, 9, 10}), IndexRuns::of_interval(7, 100000), IndexRuns::of_interval(0, 1 << 20),
                      IndexRuns::of_interval(0xFFFF0000u, 0xFFFFFFFFu)})
    EXPECT_EQ(r.hash(), hash_by_index(r)) << r.text();
}

}  // namespace
}  // namespace vh
