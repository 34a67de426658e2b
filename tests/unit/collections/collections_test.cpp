// The host-side rules of the collections: key quoting, number hashes, the hash index and the
// fast-enumeration body on a state record in guest memory.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "../objc/objc_test_env.h"
#include "runtime/foundation/collections_state.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/number.h"

namespace vh {
namespace {

TEST(DescriptionQuote, BareOrQuoted) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"x.y_z", "x.y_z"},        {"Abc09", "Abc09"},          {"a b", "\"a b\""},
      {"", "\"\""},              {"a\"b", "\"a\\\"b\""},      {"a\\b", "\"a\\\\b\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""}, {"a-b", "\"a-b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ns_description_quote(c.in), c.out) << c.in;
}

// ns_object_hash hands numbers to this rule.
TEST(ObjectHash, NumbersByValueBelow1e18AndByBitsFromIt) {
  auto bits_hash = [](double d) {
    uint64_t p = std::bit_cast<uint64_t>(d);
    return uint32_t(p ^ (p >> 32));
  };
  EXPECT_EQ(ns_number_hash(NumberValue::of_int(1)), 1u);
  EXPECT_EQ(ns_number_hash(NumberValue::of_double(1.0)), 1u);
  EXPECT_EQ(ns_number_hash(NumberValue::of_bool(true)), 1u);
  EXPECT_EQ(ns_number_hash(NumberValue::of_int(-1)), 4294967295u);
  EXPECT_EQ(ns_number_hash(NumberValue::of_double(-0.0)), 0u);
  EXPECT_EQ(ns_number_hash(NumberValue::of_double(1.5)), bits_hash(1.5));
  EXPECT_EQ(ns_number_hash(NumberValue::of_double(1e18)), bits_hash(1e18));
  double below = std::nextafter(1e18, 0.0);  // 1e18 - 128
  EXPECT_EQ(ns_number_hash(NumberValue::of_double(below)), uint32_t(int64_t(below)));
  EXPECT_EQ(ns_number_hash(NumberValue::of_int(999999999999999999)), bits_hash(1e18));
}

TEST(HashIndex, PositionsStayAscendingThroughInsertReplaceAndRemove) {
  NsHashIndex index;
  // hashes by position: 5 7 5 9 5
  for (uint32_t h : {5u, 7u, 5u, 9u, 5u}) index.append(h);
  EXPECT_EQ(index.positions(5), (std::vector<uint32_t>{0, 2, 4}));
  EXPECT_EQ(index.positions(7), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(index.positions(8).empty());
  index.rehash(3, 5);  // the member at 3 answers a new hash
  EXPECT_EQ(index.positions(5), (std::vector<uint32_t>{0, 2, 3, 4}));
  EXPECT_TRUE(index.positions(9).empty());
  index.erase(1);  // later positions move down
  EXPECT_EQ(index.positions(5), (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(index.positions(7).empty());
  index.erase(0);
  EXPECT_EQ(index.positions(5), (std::vector<uint32_t>{0, 1, 2}));
  index.refile({1, 2, 1});
  EXPECT_EQ(index.positions(1), (std::vector<uint32_t>{0, 2}));
  index.clear();
  EXPECT_EQ(index.size(), 0u);
  EXPECT_EQ(index.first(1), NsHashIndex::kNone);
}

TEST(HashIndex, GrowsPastManyMembers) {
  NsHashIndex index;
  for (uint32_t i = 0; i < 100000; i++) index.append(i * 2654435761u);
  for (uint32_t i : {0u, 1u, 65535u, 99999u}) EXPECT_EQ(index.positions(i * 2654435761u), (std::vector<uint32_t>{i}));
  for (uint32_t i = 0; i < 40; i++) index.append(42);
  EXPECT_EQ(index.positions(42).size(), 40u);
  EXPECT_EQ(index.positions(42).front(), 100000u);
}

TEST(FastEnumeration, BatchesCellAndPosition) {
  ObjcTestEnv env;
  GuestMemory& mem = env.mem();
  GuestAddr state = env.heap.alloc(32);
  GuestAddr buffer = env.heap.alloc(64);
  mem.fill(state, 0, 32);
  std::vector<GuestAddr> ids;
  for (uint32_t i = 0; i < 20; i++) ids.push_back(0x20000000 + 16 * i);
  GuestAddr collection = 0x10000000;

  EXPECT_EQ(ns_fast_enumeration_fill(env, collection, ids, 7, state, buffer, 16), 16u);
  GuestAddr cell = mem.read_u32(state + 8);
  EXPECT_EQ(mem.read_u32(cell), 7u);
  EXPECT_EQ(mem.read_u32(state), 16u);
  EXPECT_EQ(mem.read_u32(state + 4), buffer);
  EXPECT_EQ(mem.read_u32(buffer + 60), ids[15]);
  EXPECT_EQ(ns_fast_enumeration_fill(env, collection, ids, 8, state, buffer, 16), 4u);
  EXPECT_EQ(mem.read_u32(cell), 8u);  // a mutation shows in the same cell
  EXPECT_EQ(mem.read_u32(buffer), ids[16]);
  EXPECT_EQ(ns_fast_enumeration_fill(env, collection, ids, 8, state, buffer, 16), 0u);
  EXPECT_EQ(mem.read_u32(state), 20u);

  // A new loop over the same collection reuses its cell; forgetting frees it.
  mem.fill(state, 0, 32);
  ns_fast_enumeration_fill(env, collection, ids, 9, state, buffer, 16);
  EXPECT_EQ(mem.read_u32(state + 8), cell);
  ns_fast_enumeration_forget(env, collection);
  EXPECT_TRUE(env_collections(env).cells.empty());

  // Enumerators and objects without state share one cell that holds 0.
  mem.fill(state, 0, 32);
  EXPECT_EQ(ns_fast_enumeration_fill(env, 0, {}, 0, state, buffer, 16), 0u);
  GuestAddr zero = mem.read_u32(state + 8);
  EXPECT_EQ(mem.read_u32(zero), 0u);
  EXPECT_EQ(mem.read_u32(state), 0u);
  mem.fill(state, 0, 32);
  ns_fast_enumeration_fill(env, 0, ids, 0, state, buffer, 3);
  EXPECT_EQ(mem.read_u32(state + 8), zero);
  EXPECT_EQ(mem.read_u32(state), 3u);
}

}  // namespace
}  // namespace vh
