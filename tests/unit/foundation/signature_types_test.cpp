/*
 * Checks how Objective-C type encodings are split into single types, measured, and classified for
 * returning values. The texts are plain encodings, including malformed and deeply nested ones,
 * which must still give a definite result.
 */
#include "runtime/foundation/signature_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vh {
namespace {

using Texts = std::vector<std::string>;

TEST(SignatureTypes, SplitsMethodTypeStrings) {
  struct Case {
    const char* text;
    Texts want;
  };
  const Case cases[] = {
      {"", {}},
      {"v12@0:4@8", {"v", "@", ":", "@"}},
      {"Vv@:", {"Vv", "@", ":"}},
      {"{CGRect={CGPoint=ff}{CGSize=ff}}16@0:4", {"{CGRect={CGPoint=ff}{CGSize=ff}}", "@", ":"}},
      {"@\"NSString\"8@0:4", {"@\"NSString\"", "@", ":"}},
      {"^r*@?b3", {"^r*", "@?", "b3"}},
      {"^^{a=i}i", {"^^{a=i}", "i"}},
      {"v@:r", {"v", "@", ":", "r"}},
      {"v@:^", {"v", "@", ":", "^"}},
      {"{open(", {"{open("}},                 // no closer: the rest of the text
      {"@\"unclosed", {"@\"unclosed"}},
      {"([{)]}", {"([{)", "]", "}"}},          // only the same kind nests
      {"-12+3i", {"-", "i"}},
  };
  // Offsets between types are dropped, but the digits of a bit-field such as b3 belong to its
  // type. Unclosed brackets or quotes take the rest of the text.
  for (const Case& c : cases) EXPECT_EQ(ns_signature_split_types(c.text), c.want) << c.text;
}

TEST(SignatureTypes, MeasuresTypeTexts) {
  struct Case {
    const char* text;
    uint32_t size, align;
  };
  const Case cases[] = {
      {"c", 1, 1},       {"rS", 2, 2},           {"q", 8, 4},       {"d", 8, 4},        {"v", 0, 4},
      {"r", 0, 4},       {"@\"NSString\"", 4, 4}, {"[4i]", 4, 4},   {"b3", 4, 4},       {"^{x=d}", 4, 4},
      {"{x=cd}", 12, 4}, {"{c=cs}", 4, 2},       {"{?}", 0, 1},     {"{a=}", 0, 1},     {"(u=cd)", 8, 4},
      {"(u)", 0, 4},     {"(u=cs)", 2, 4},       {"{m=[16f]}", 64, 4}, {"{m=c[3s]}", 8, 2},
      {"{m=[2[3c]]}", 6, 1}, {"{CGRect={CGPoint=ff}{CGSize=ff}}", 16, 4},
      {"{big=[4294967295[4294967295[4294967295d]]]}", 0xFFFFFFFFu, 4},
      {"{?=b3b5b7}", 2, 1}, {"{?=ib3}", 8, 4}, {"{?=b9b9}", 3, 1}, {"(u=b3i)", 4, 4},
  };
  // In {x=cd} the d is aligned from 1 to 4, so the size is 4 + 8 = 12. Bit-fields pack: b3b5b7
  // needs 15 bits and takes 2 bytes, b9b9 needs 18 and takes 3. The product of the huge array
  // counts sticks at 0xFFFFFFFF instead of wrapping.
  for (const Case& c : cases) {
    EXPECT_EQ(ns_signature_type_size(c.text), c.size) << c.text;
    EXPECT_EQ(ns_signature_type_alignment(c.text), c.align) << c.text;
  }
}

TEST(SignatureTypes, DeepNestingMeasuresInnerAggregatesAsEmpty) {
  std::string deep;
  // At 100000 levels unbounded recursion could exhaust the stack. Splitting still finds the whole
  // text as one type.
  for (int i = 0; i < 100000; i++) deep += "{a=";
  deep += "i";
  for (int i = 0; i < 100000; i++) deep += "}";
  EXPECT_EQ(ns_signature_split_types(deep).size(), 1u);
  EXPECT_EQ(ns_signature_type_size(deep), 0u);
}

TEST(SignatureTypes, ReturnsThroughAPointerOnlyForStructuresOfFiveBytesOrMore) {
  // The r qualifier is skipped before the kind is judged. Unions follow the same size rule, 8
  // bytes against 2, while a plain d is also 8 bytes but is no aggregate.
  EXPECT_TRUE(ns_signature_returns_via_pointer("r{x=cd}"));
  EXPECT_TRUE(ns_signature_returns_via_pointer("{t=ccccc}"));
  EXPECT_FALSE(ns_signature_returns_via_pointer("{t=cccc}"));
  EXPECT_TRUE(ns_signature_returns_via_pointer("(u=cd)"));
  EXPECT_FALSE(ns_signature_returns_via_pointer("(u=cs)"));
  EXPECT_FALSE(ns_signature_returns_via_pointer("d"));
  EXPECT_TRUE(ns_signature_is_object_type("r@?"));
  EXPECT_FALSE(ns_signature_is_object_type("*"));
}

}  // namespace
}  // namespace vh
