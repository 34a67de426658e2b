/*
 * Exercises the predicate parser, the text helpers that go with it, and the UUID functions. Parser
 * cases run a format through ns_predicate_parse with a stub context that supplies arguments and
 * numbers, then look at either the error text or the resulting tree. The wildcard matcher is
 * compared with a simple recursive model on generated inputs, and folding, number spelling,
 * quoting and UUIDs are checked against fixed values.
 */
#include "runtime/foundation/predicate_parse.h"

#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <random>

#include "runtime/foundation/tables.h"

namespace vh {
namespace {

// Numbers read with the standard reader; every argument is nil.
struct TestContext final : PredicateParseContext {
  PredicateExpression argument(char32_t) override { return {}; }
  // The end pointer check matters: from_chars stops happily after "1.2" in "1.2.3" and after "1"
  // in "1e", so without it both would pass as numbers instead of giving the "bad number" errors.
  std::optional<double> read_number(std::string_view text) override {
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
  }
};

// A result with a node is a success and is shown as "(parsed)"; otherwise the error text is
// returned. The same comparison therefore serves accepted and refused formats.
std::string error_of(std::string_view format) {
  TestContext c;
  PredicateParseResult r = ns_predicate_parse(format, c);
  return r.node ? "(parsed)" : r.error;
}

TEST(PredicateParse, Messages) {
  struct Case {
    const char* format;
    const char* error;
  } cases[] = {
      {"a == 'x", "unterminated string literal"},
      {"a == %", "dangling % in predicate format"},
      {"a == %l", "dangling % in predicate format"},
      {"n == 1e-5", "bad number 1e"},
      {"n == 1.2.3", "bad number 1.2.3"},
      {"", "unexpected end of predicate"},
      {"a ==", "unexpected end of predicate"},
      {"name 'x'", "expected an operator, found Some(Str(\"x\"))"},
      {"name", "expected an operator, found None"},
      {"name 5", "expected an operator, found Some(Num(5.0))"},
      {"name 2.5", "expected an operator, found Some(Num(2.5))"},
      {"name %@", "expected an operator, found Some(Arg('@'))"},
      {"name $v", "expected an operator, found Some(Var(\"v\"))"},
      {"name 'a\"b\\\\c\\n'", "expected an operator, found Some(Str(\"a\\\"b\\\\c\\n\"))"},
      {"x-5", "unexpected operator -"},
      {"a && b", "unexpected operator &&"},
      {"name startswith 'a'", "unknown operator STARTSWITH"},
      {"name LIKE[c 'a'", "unterminated comparison options"},
      {"(a == 1", "unexpected ("},
      {"a == )", "unexpected )"},
      {"a IN {1 2}", "expected , or } in aggregate"},
      {"a IN {1", "expected , or } in aggregate"},
      {"a IN {1,", "unexpected end of predicate"},
      {"a == $x", "predicate variable $x requires predicateWithSubstitutionVariables:"},
      {"a == 1 b", "unexpected trailing tokens in \"a == 1 b\""},
      {"a == 'x' 'unclosed", "unterminated string literal"},  // the whole text is tokenized first
  };
  // The texts are compared exactly, including the Some(...) and None forms and the 5.0 spelling of
  // a whole number. In "1e-5" the number token ends before the minus, which is why the message
  // names only "1e".
  for (const Case& c : cases) EXPECT_EQ(error_of(c.format), c.error) << c.format;
}

TEST(PredicateParse, TreesAndNesting) {
  TestContext c;
  // AND binds tighter than OR, so the root is an Or whose second child holds b == 2 AND c == 3.
  PredicateParseResult r = ns_predicate_parse("a == 1 OR b == 2 AND c == 3", c);
  ASSERT_TRUE(r.node);
  EXPECT_EQ(r.node->tag, PredicateNode::Or);
  ASSERT_EQ(r.node->children.size(), 2u);
  EXPECT_EQ(r.node->children[1].tag, PredicateNode::And);
  // After an operator the minus belongs to the number, whereas "x-5" in the table above fails on
  // it as an operator.
  r = ns_predicate_parse("x > -5", c);
  ASSERT_TRUE(r.node);
  EXPECT_EQ(r.node->right.number, -5);
  r = ns_predicate_parse("name LIKE[cd] 'a*'", c);
  ASSERT_TRUE(r.node);
  EXPECT_TRUE(r.node->case_insensitive && r.node->diacritic_insensitive);
  // Upper-case option letters parse without an error but set neither flag.
  r = ns_predicate_parse("name LIKE[CD] 'a*'", c);
  ASSERT_TRUE(r.node);
  EXPECT_FALSE(r.node->case_insensitive || r.node->diacritic_insensitive);
  // A backslash before r is simply dropped, leaving the letter, so "a\rb" becomes "arb" and not a
  // carriage return.
  r = ns_predicate_parse("a == 'it\\'s' AND b == 'a\\rb'", c);
  ASSERT_TRUE(r.node);
  EXPECT_EQ(r.node->children[0].right.text, "it's");
  EXPECT_EQ(r.node->children[1].right.text, "arb");

  // Repeats the opener and closer n times around a valid comparison, so only the depth varies. An
  // empty closer leaves the openers unmatched.
  auto nested = [](const std::string& open, const std::string& close, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += open;
    s += "a == 1";
    for (int i = 0; i < n; i++) s += close;
    return s;
  };
  // Depth 1000 is accepted and 1001 refused. The limit is hit on the way down, so unclosed
  // parentheses report the depth and not the missing closer, and 100000 negations end in an error
  // instead of exhausting the stack.
  EXPECT_EQ(error_of(nested("(", ")", 1000)), "(parsed)");
  EXPECT_EQ(error_of(nested("(", ")", 1001)), "predicate nested too deeply");
  EXPECT_EQ(error_of(nested("(", "", 1001)), "predicate nested too deeply");
  EXPECT_EQ(error_of(nested("NOT ", "", 1001)), "predicate nested too deeply");
  EXPECT_EQ(error_of(nested("!", "", 100000)), "predicate nested too deeply");
  EXPECT_EQ(error_of("a IN " + std::string(1001, '{') + std::string(1001, '}')), "predicate nested too deeply");
}

// The backtracking reference that the one-star matcher must agree with.
bool like_reference(std::u32string_view t, std::u32string_view p) {
  // A star either matches nothing and is dropped, or swallows one character and stays. For "ab"
  // against "*b" it swallows the a, then matches nothing, and b meets b. The cost grows
  // exponentially with the stars, so the generated inputs are kept short.
  if (p.empty()) return t.empty();
  if (p[0] == '*') return like_reference(t, p.substr(1)) || (!t.empty() && like_reference(t.substr(1), p));
  if (t.empty()) return false;
  return (p[0] == '?' || p[0] == t[0]) && like_reference(t.substr(1), p.substr(1));
}

TEST(PredicateText, WildcardsAgainstReference) {
  // The fixed seed repeats the same inputs on every run, so a failing pair can be reproduced.
  // Texts have up to six letters and patterns up to five symbols, empty ones included.
  std::mt19937 rng(7);
  const char32_t alphabet[] = {'a', 'b', '*', '?'};
  for (int round = 0; round < 20000; round++) {
    std::u32string t, p;
    for (int i = int(rng() % 7); i > 0; i--) t += alphabet[rng() % 2];
    for (int i = int(rng() % 6); i > 0; i--) p += alphabet[rng() % 4];
    std::string t8(t.begin(), t.end()), p8(p.begin(), p.end());
    ASSERT_EQ(predicate_like_match(t8, p8), like_reference(t, p)) << t8 << " / " << p8;
  }
  EXPECT_TRUE(predicate_like_match("\xC3\xA9x", "?x"));  // one code point
  // Plain backtracking would try a vast number of ways to place the stars before giving up here.
  EXPECT_FALSE(predicate_like_match(std::string(10000, 'a'), "*a*a*a*a*a*a*a*a*b"));
  EXPECT_EQ(predicate_matches_pattern("a.*z.b"), "a*z?b");
}

TEST(PredicateText, FoldingAndSpelling) {
  // The literal is split because "c" is a hexadecimal digit and would otherwise be read as part of
  // the \x89 escape.
  EXPECT_EQ(predicate_fold("\xC3\x89" "clair", false, true), "Eclair");
  EXPECT_EQ(predicate_fold("\xC3\x89" "clair", true, false), "\xC3\xA9" "clair");
  EXPECT_EQ(predicate_fold("\xC3\x86\xC3\x98\xC3\x9F", false, true), "\xC3\x86\xC3\x98\xC3\x9F");  // Æ Ø ß stay
  EXPECT_EQ(predicate_fold("e\xCC\x81", false, true), "e\xCC\x81");  // combining marks stay
  EXPECT_EQ(predicate_fold("\xC4\xB0", true, false), "i\xCC\x87");   // full lower-case mapping
  struct Num {
    double v;
    const char* printed;
    const char* token;
  } nums[] = {{3, "3", "3.0"}, {2.5, "2.5", "2.5"}, {0.001, "0.001", "0.001"}, {-0.5, "-0.5", "-0.5"},
              {1e21, "1000000000000000000000", "1e+21"}, {NAN, "NaN", "NaN"}, {INFINITY, "inf", "inf"},
              {-INFINITY, "-inf", "-inf"}};
  // The two spellings differ for whole numbers, where the token form keeps ".0", and for large
  // ones, where it uses an exponent.
  for (const Num& n : nums) {
    EXPECT_EQ(predicate_number_text(n.v), n.printed);
    EXPECT_EQ(predicate_token_number_text(n.v), n.token);
  }
  // The NUL is appended separately because the C string literal would end at it.
  EXPECT_EQ(predicate_quote("a\"b\\\t\r\n" + std::string(1, '\0') + "\x01"), "\"a\\\"b\\\\\\t\\r\\n\\0\\u{1}\"");
}

TEST(Uuid, ParseTextAndHash) {
  NsUuidBytes seq{};
  for (int i = 0; i < 16; i++) seq[size_t(i)] = uint8_t(i);
  EXPECT_EQ(ns_uuid_text(seq), "00010203-0405-0607-0809-0A0B0C0D0E0F");
  // Lower-case digits are accepted on input, although the text is written in upper case.
  EXPECT_EQ(ns_uuid_parse("00010203-0405-0607-0809-0a0b0c0d0e0f"), seq);
  for (const char* bad : {"{00010203-0405-0607-0809-0A0B0C0D0E0F}", "00010203-0405-0607-0809-0A0B0C0D0E0F\n",
                          "0001020-30405-0607-0809-0A0B0C0D0E0F", "00010203-0405-0607-0809-0A0B0C0D0E0G",
                          "00010203-0405-0607-0809-0A0B0C0D0E-F", "00010203040506070809-0A0B0C0D0E0F", ""})
    EXPECT_FALSE(ns_uuid_parse(bad)) << bad;
  EXPECT_EQ(ns_uuid_hash(NsUuidBytes{}), 0u);
  NsUuidBytes one{};
  one[0] = 1;
  one[4] = 1;
  // Each rotation is by five bits, so the bit from byte 0 ends at 15 and the one from byte 4 at
  // 10.
  EXPECT_EQ(ns_uuid_hash(one), (1u << 15) ^ (1u << 10));  // w0 rotated three times, w1 twice
  for (uint64_t t : {0ull, 1ull, 1700000000000000000ull}) {
    // Whatever the time, the version nibble must be 4 and the top two variant bits binary 10.
    // Neighbouring times must still give different bytes.
    NsUuidBytes b = ns_uuid_bytes_for_time(t);
    EXPECT_EQ(b[6] >> 4, 4);
    EXPECT_EQ(b[8] >> 6, 2);
    EXPECT_NE(b, ns_uuid_bytes_for_time(t + 1));
  }
}

}  // namespace
}  // namespace vh
