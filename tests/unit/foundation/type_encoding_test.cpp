#include <gtest/gtest.h>

#include <string>

#include "runtime/foundation/value.h"

namespace vh {
namespace {

TEST(TypeEncoding, SizeTable) {
  struct Case {
    const char* text;
    uint32_t size, align;
    size_t cursor;
  } cases[] = {
      {"{CGRect={CGPoint=ff}{CGSize=ff}}", 16, 4, 32},
      {"{_NSRange=II}", 8, 4, 13},
      {"{S=cd}", 12, 4, 6},
      {"{S=dc}", 12, 4, 6},
      {"(U=cd)", 8, 4, 6},
      {"[10c]", 10, 1, 5},
      {"[3{P=sc}]", 12, 2, 9},
      {"^{Foo=iii}x", 4, 4, 10},
      {"r*", 4, 4, 2},
      {"c4i8", 1, 1, 2},
      {"{F=b1b1b30}", 4, 1, 11},  // bit-fields share bytes: 32 bits
      {"{?=b3b5b7}", 2, 1, 10},
      {"{?=ib3}", 8, 4, 7},
      {"{?=b3cb5}", 3, 1, 9},
      {"b3", 4, 4, 2},  // outside a structure a bit-field counts as a word
      {"", 0, 1, 0},
      {"rn", 0, 1, 2},
      {"q", 8, 4, 1},
      {"{Empty}", 0, 1, 7},
      {"{S=", 0, 1, 3},
      {"{S=i", 4, 4, 5},  // ends inside: one past the end
      {"[1000000000i]", 4000000000u, 4, 13},
      {"[2000000000i]", 3705032704u, 4, 13},  // the product wraps at 32 bits
  };
  for (const Case& c : cases) {
    size_t cursor = 0;
    TypeSizeAlign r = ns_type_encoding_size_align(c.text, cursor);
    EXPECT_EQ(r, (TypeSizeAlign{c.size, c.align})) << c.text;
    EXPECT_EQ(cursor, c.cursor) << c.text;
  }
}

TEST(TypeEncoding, DeepNestingUsesNoHostStack) {
  const size_t depth = 100000;
  std::string text;
  for (size_t i = 0; i < depth; i++) text += "{=";
  text += "c" + std::string(depth, '}');
  size_t cursor = 0;
  EXPECT_EQ(ns_type_encoding_size_align(text, cursor), (TypeSizeAlign{1, 1}));
  EXPECT_EQ(cursor, text.size());
  std::string pointers = std::string(depth, '^') + "d";
  cursor = 0;
  EXPECT_EQ(ns_type_encoding_size_align(pointers, cursor), (TypeSizeAlign{4, 4}));
  std::string unclosed(depth, '[');
  cursor = 0;
  EXPECT_EQ(ns_type_encoding_size_align(unclosed, cursor), (TypeSizeAlign{0, 1}));
  EXPECT_EQ(cursor, depth + 1);
}

}  // namespace
}  // namespace vh
