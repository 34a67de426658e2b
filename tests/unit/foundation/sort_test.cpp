#include "runtime/foundation/sort.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vh {
namespace {

using Pairs = std::vector<std::pair<GuestAddr, GuestAddr>>;

// Sorts ids with a comparator that logs its calls and answers from the ids' values (the id
// divided by 10, so 31 and 32 compare equal).
std::pair<std::vector<GuestAddr>, Pairs> sort_logged(std::vector<GuestAddr> ids) {
  Pairs calls;
  ns_stable_insertion_sort(ids, [&](GuestAddr x, GuestAddr y) {
    calls.emplace_back(x, y);
    int a = int(x / 10), b = int(y / 10);
    return a < b ? -1 : a > b ? 1 : 0;
  });
  return {ids, calls};
}

TEST(StableInsertionSort, ComparatorSequence) {
  auto [sorted, calls] = sort_logged({30, 10, 20});
  EXPECT_EQ(sorted, (std::vector<GuestAddr>{10, 20, 30}));
  EXPECT_EQ(calls, (Pairs{{10, 30}, {20, 30}, {20, 10}}));

  // The element being placed is always the first argument; equal ones go after those placed.
  auto [stable, stable_calls] = sort_logged({31, 11, 32, 12, 33});
  EXPECT_EQ(stable, (std::vector<GuestAddr>{11, 12, 31, 32, 33}));
  for (auto [x, y] : stable_calls) EXPECT_NE(x, y);

  EXPECT_TRUE(sort_logged({}).second.empty());
  EXPECT_TRUE(sort_logged({5}).second.empty());
}

TEST(StableInsertionSort, ConstantAnswers) {
  std::vector<GuestAddr> ids = {1, 2, 3, 4, 5, 6, 7};
  std::vector<GuestAddr> same = ids;
  ns_stable_insertion_sort(same, [](GuestAddr, GuestAddr) { return 1; });
  EXPECT_EQ(same, ids);
  ns_stable_insertion_sort(same, [](GuestAddr, GuestAddr) { return 0; });
  EXPECT_EQ(same, ids);
  std::vector<GuestAddr> reversed = ids;
  int calls = 0;
  ns_stable_insertion_sort(reversed, [&](GuestAddr, GuestAddr) {
    calls++;
    return -1;
  });
  EXPECT_EQ(reversed, (std::vector<GuestAddr>{7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(calls, 1 + 2 + 2 + 3 + 3 + 3);  // placing at the front halves down to index 0
}

}  // namespace
}  // namespace vh
