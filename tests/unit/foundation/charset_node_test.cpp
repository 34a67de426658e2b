/*
 * Builds character sets as trees of shared nodes and asks which code points they hold. The
 * combining functions return new handles that may share or flatten their inputs, and
 * ns_character_set_node_contains evaluates the result. The cases cover very deep trees, the shape
 * of combined nodes, range merging up to 0xFFFFFFFF, and surrogates.
 */
#include "runtime/foundation/charset_node.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Trees 600,000 nodes deep (alternating inversions and unions or intersections) are evaluated and
// freed without recursion; the answers follow the parity of the rounds.
TEST(CharsetNode, DeepTreesEvaluateAndFreeWithoutRecursion) {
  CharacterSetTree a = ns_charset_with_units(u"a");
  CharacterSetTree t = ns_charset_empty();
  // From the empty set, one round gives everything and the next gives just 'a'. 300000 is even, so
  // the loop ends on 'a' alone.
  for (int i = 0; i < 300000; i++) t = ns_charset_union(ns_charset_invert(t), a);
  EXPECT_TRUE(ns_character_set_node_contains(*t, 'a'));
  EXPECT_FALSE(ns_character_set_node_contains(*t, 'b'));
  CharacterSetTree letters = ns_charset_predefined(CharacterSetKind::Letter);
  CharacterSetTree u = ns_charset_empty();
  // Even rounds give just 'a', and odd ones the letters without 'a'. The last i is 299999, so 'b'
  // is in and 'a' is out.
  for (int i = 0; i < 300000; i++) u = ns_charset_intersection(ns_charset_invert(u), i % 2 ? letters : a);
  EXPECT_TRUE(ns_character_set_node_contains(*u, 'b'));
  EXPECT_FALSE(ns_character_set_node_contains(*u, 'a'));
  t.reset();
  u.reset();
}

TEST(CharsetNode, SharingFlatteningAndCancelling) {
  CharacterSetTree letters = ns_charset_predefined(CharacterSetKind::Letter);
  EXPECT_EQ(ns_charset_invert(ns_charset_invert(letters)), letters);
  CharacterSetTree u = ns_charset_empty();
  for (uint32_t i = 0; i < 100; i++) u = ns_charset_union(u, ns_charset_with_range(0x100 + 2 * i, 1));
  EXPECT_EQ(u->kind, CharacterSetKind::Union);
  // The unions collapse into one node: the empty set it started from plus 100 ranges.
  EXPECT_EQ(u->children.size(), 101u);
  EXPECT_TRUE(ns_character_set_node_contains(*u, 0x100 + 2 * 99));
  EXPECT_FALSE(ns_character_set_node_contains(*u, 0x101));
  // Merging into explicit values keeps one node of disjoint, non-adjacent ranges.
  CharacterSetTree c = ns_charset_add(ns_charset_with_units(u"ca"), {{'b', 'b'}, {'x', 'y'}, {0, 0xFFFFFFFF}});
  ASSERT_EQ(c->kind, CharacterSetKind::Characters);
  EXPECT_EQ(c->ranges, (std::vector<CharacterRange>{{0, 0xFFFFFFFF}}));
  EXPECT_EQ(ns_charset_with_units(u"dbca")->ranges, (std::vector<CharacterRange>{{'a', 'd'}}));
  // Start plus length exceeds 32 bits and would wrap to 0xFFFFFFEF, below the start, so the range
  // has to end at the top value.
  EXPECT_TRUE(ns_character_set_node_contains(*ns_charset_with_range(0xFFFFFFF0, 0xFFFFFFFF), 0xFFFFFFFF));
  // Empty combinations: a union holds nothing, an intersection everything.
  auto empty_intersection = std::make_shared<CharacterSetNode>();
  empty_intersection->kind = CharacterSetKind::Intersection;
  EXPECT_TRUE(ns_character_set_node_contains(*empty_intersection, 0xD800));
  EXPECT_FALSE(ns_character_set_node_contains(*ns_charset_invert(empty_intersection), 'a'));
}

TEST(CharsetNode, PredefinedKindsHoldOnlyScalarValues) {
  for (auto kind : {CharacterSetKind::Whitespace, CharacterSetKind::Letter, CharacterSetKind::DecimalDigit,
                    CharacterSetKind::Lowercase}) {
    CharacterSetTree t = ns_charset_predefined(kind);
    EXPECT_FALSE(ns_character_set_node_contains(*t, 0xDC00));
    EXPECT_FALSE(ns_character_set_node_contains(*t, 0x110000));
    // Inversion is a plain complement, so the surrogate a predefined kind leaves out appears in
    // its inverse.
    EXPECT_TRUE(ns_character_set_node_contains(*ns_charset_invert(t), 0xDC00));
  }
  EXPECT_TRUE(ns_character_set_node_contains(*ns_charset_predefined(CharacterSetKind::Letter), 0x1D400));
  EXPECT_TRUE(ns_is_blank(0x202F));
  EXPECT_FALSE(ns_is_blank(0x2028));
  EXPECT_FALSE(ns_is_blank(0x0B));
}

}  // namespace
}  // namespace vh
