#include "runtime/objc/flat_map.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace vh {
namespace {

// Random inserts and removals against the standard map: every key stays findable through the
// backward shifts of removal, and removed keys are gone.
TEST(FlatMap, MatchesStandardMapUnderChurn) {
  FlatMap<uint32_t, uint32_t> m;
  std::unordered_map<uint32_t, uint32_t> ref;
  std::mt19937 rng(7);
  for (int step = 0; step < 200000; step++) {
    uint32_t key = 1 + rng() % 3000;  // a small key space forces long probe runs and wrap-around
    if (rng() % 3 == 0) {
      auto got = m.take(key);
      auto it = ref.find(key);
      ASSERT_EQ(got.has_value(), it != ref.end()) << key;
      if (got) {
        EXPECT_EQ(*got, it->second);
        ref.erase(it);
      }
    } else {
      uint32_t v = uint32_t(rng());
      m[key] = v;
      ref[key] = v;
    }
  }
  ASSERT_EQ(m.size(), ref.size());
  for (auto& [k, v] : ref) {
    ASSERT_NE(m.find(k), nullptr) << k;
    EXPECT_EQ(*m.find(k), v);
  }
  size_t visited = 0;
  m.for_each([&](uint32_t k, uint32_t v) {
    visited++;
    EXPECT_EQ(ref.at(k), v);
  });
  EXPECT_EQ(visited, ref.size());
}

TEST(FlatMap, SixtyFourBitKeysAndReplacement) {
  FlatMap<uint64_t, int> m;
  EXPECT_EQ(m.find(5), nullptr);
  EXPECT_FALSE(m.take(5).has_value());
  uint64_t a = (uint64_t(0x0F100000) << 32) | 0x0F200000, b = (uint64_t(0x0F200000) << 32) | 0x0F100000;
  EXPECT_FALSE(m.insert_or_replace(a, 1).has_value());
  EXPECT_EQ(m.insert_or_replace(a, 2), 1);
  m[b] = 3;
  EXPECT_EQ(*m.find(a), 2);
  EXPECT_EQ(*m.find(b), 3);
  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(m.find(a), nullptr);
}

}  // namespace
}  // namespace vh
