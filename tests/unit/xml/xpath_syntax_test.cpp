// The XPath lexer and parser (trees as s-expressions, every message checked), the nesting limit
// and the number conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "common/xpath_syntax.h"

namespace vh {
namespace {

// The tree of an expression as an s-expression, or "error: " and the message.
std::string parsed(std::string_view text) {
  // Both stages return either a result or a message, and a lexer message ends the run before the
  // parser sees any token.
  auto tokens = xpath_tokenize(text);
  if (auto* m = std::get_if<std::string>(&tokens)) return "error: " + *m;
  auto expr = xpath_parse(std::get<0>(tokens));
  if (auto* m = std::get_if<std::string>(&expr)) return "error: " + *m;
  return xpath_sexpr(std::get<XPathExpr>(expr));
}

std::vector<XPathTokenKind> kinds(std::string_view text) {
  std::vector<XPathTokenKind> out;
  auto tokens = xpath_tokenize(text);
  // std::get throws if the text does not tokenize, so this helper is only for valid input.
  for (const XPathToken& t : std::get<0>(tokens)) out.push_back(t.kind);
  return out;
}

// A star or a name such as div is an operator only where an operand has just ended. In "* * *" the
// first star has nothing before it and is a name test, the second follows an operand and
// multiplies, and the third follows an operator and is a name test again. A closing parenthesis
// also ends an operand, hence the operator in "(a)or($b)".
TEST(XPathLexer, OperatorRuleAndTokenKinds) {
  using K = XPathTokenKind;
  struct Case {
    std::string_view text;
    std::vector<K> kinds;
  };
  const Case cases[] = {
      {"2*3", {K::NumberToken, K::MultiplyStar, K::NumberToken}},
      {"*", {K::NameTestStar}},
      {"@*", {K::At, K::NameTestStar}},
      {"a/*", {K::Name, K::Slash, K::NameTestStar}},
      {"* * *", {K::NameTestStar, K::MultiplyStar, K::NameTestStar}},
      {"a div b", {K::Name, K::OperatorName, K::Name}},
      {"div", {K::Name}},
      {"/div", {K::Slash, K::Name}},
      {"(a)or($b)", {K::LeftParen, K::Name, K::RightParen, K::OperatorName, K::LeftParen, K::VariableRef,
                     K::RightParen}},
      {"a!=b<=c>=d<e>f", {K::Name, K::NotEqual, K::Name, K::LessEqual, K::Name, K::GreaterEqual, K::Name,
                          K::Less, K::Name, K::Greater, K::Name}},
      {"..//.", {K::DotDot, K::SlashSlash, K::Dot}},
      {"p:*", {K::Name}},
      {"a::b", {K::Name, K::ColonColon, K::Name}},
  };
  for (const Case& c : cases) EXPECT_EQ(kinds(c.text), c.kinds) << c.text;

  auto lexed = xpath_tokenize("'a\"b' foo-bar a.b p:x $v-1 .5 5.");
  const auto& tokens = std::get<0>(lexed);
  // An assertion that stops the test, because the lines below index seven tokens.
  ASSERT_EQ(tokens.size(), 7u);
  EXPECT_EQ(tokens[0].text, "a\"b");
  EXPECT_EQ(tokens[1].text, "foo-bar");
  EXPECT_EQ(tokens[2].text, "a.b");
  EXPECT_EQ(tokens[3].text, "p:x");
  // The hyphen belongs to the name, so this is one variable called v-1 and not a subtraction; the
  // dollar sign is dropped.
  EXPECT_EQ(tokens[4].text, "v-1");
  EXPECT_EQ(tokens[5].number, 0.5);
  EXPECT_EQ(tokens[6].number, 5.0);
}

// In the expected trees "path ." starts at the context node and "path /" at the root, each step is
// an axis with its node test, and predicates follow in square brackets. Abbreviations are written
// out: a double slash becomes a descendant-or-self step. Operators group to the left, so 1-2-3 is
// (1-2)-3, and a minus sign binds more loosely than a union. A lone dollar sign parses as a
// variable with an empty name.
TEST(XPathParser, TreesAndMessages) {
  struct Case {
    std::string_view text, want;
  };
  const Case cases[] = {
      {"2*3", "(* 2 3)"},
      {"a div b", "(div (path . (child a)) (path . (child b)))"},
      {"div", "(path . (child div))"},
      {"/div", "(path / (child div))"},
      {"a foo b", "error: Invalid expression"},
      {"foo-bar", "(path . (child foo-bar))"},
      {"a.b", "(path . (child a.b))"},
      {"a - b", "(- (path . (child a)) (path . (child b)))"},
      {"5-3", "(- 5 3)"},
      {"1-2-3", "(- (- 1 2) 3)"},
      {"1 or 2 and 3 = 4 < 5 + 6 * 7", "(or 1 (and 2 (= 3 (< 4 (+ 5 (* 6 7))))))"},
      {"7 mod 2 div 1", "(div (mod 7 2) 1)"},
      {"a:b:c", "error: Invalid expression character ':'"},
      {"a::b", "error: Invalid axis a"},
      {"namespace::x", "error: XPath namespace axis is not implemented yet"},
      {"$", "$"},
      {"1.2.3", "error: Invalid number 1.2.3"},
      {".5", "0.5"},
      {"5.", "5"},
      {"'abc", "error: Unfinished literal"},
      {"'a''b'", "error: Invalid expression"},
      {"/", "(path /)"},
      {"//", "error: Invalid expression"},
      {"//a", "(path / (descendant-or-self node()) (child a))"},
      {"./x", "(path . (self node()) (child x))"},
      {"../x", "(path . (parent node()) (child x))"},
      {".[1]", "error: Invalid expression"},
      {"count(a)", "(call count (path . (child a)))"},
      {"a/count(b)", "error: Invalid expression"},
      {"f()", "(call f)"},
      {"concat('a', 'b',)", "error: Invalid expression"},
      {"processing-instruction('t')", "(path . (child processing-instruction('t')))"},
      {"processing-instruction()", "(path . (child processing-instruction()))"},
      {"processing-instruction(t)", "error: Invalid expression"},
      {"text()|comment()|node()", "(union (union (path . (child text())) (path . (child comment()))) "
                                  "(path . (child node())))"},
      {"-a|b", "(neg (union (path . (child a)) (path . (child b))))"},
      {"--1", "(neg (neg 1))"},
      {"1\u00a0+\u3000" "2", "(+ 1 2)"},
      {"!", "error: Invalid expression character '!'"},
      {"a#", "error: Invalid expression character '#'"},
      {"\u00e9l\u00e8ve", "(path . (child \u00e9l\u00e8ve))"},
      {"p:* | p:x | @q:y", "(union (union (path . (child p:*)) (path . (child p:x))) (path . (attribute q:y)))"},
      {"ancestor-or-self::*[1][last()]", "(path . (ancestor-or-self * [1] [(call last)]))"},
      {"(//b)[1]/@c", "(path (filter (path / (descendant-or-self node()) (child b)) [1]) (attribute c))"},
      {"f(1)//x", "(path (call f 1) (descendant-or-self node()) (child x))"},
      {"x[", "error: Invalid expression"},
      {"(1", "error: Invalid expression"},
      {"and", "(path . (child and))"},
      {"1 and", "error: Invalid expression"},
      {"", "error: Invalid expression"},
      {" \t\n", "error: Invalid expression"},
      {"child::", "error: Invalid expression"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.want) << c.text;
}

TEST(XPathParser, NestingLimitAndLongExpressions) {
  // Wraps the number 1 in n openers and n closers; an empty closer suits prefix operators.
  auto nested = [](int n, std::string_view open, std::string_view close) {
    std::string s;
    for (int i = 0; i < n; i++) s += open;
    s += "1";
    for (int i = 0; i < n; i++) s += close;
    return s;
  };
  EXPECT_EQ(parsed(nested(1000, "(", ")")), "1");
  // The limit is inclusive: 1000 levels parse and one more is refused.
  EXPECT_EQ(parsed(nested(1001, "(", ")")), "error: Recursion limit exceeded");
  EXPECT_TRUE(parsed(nested(1000, "-", "")).starts_with("(neg (neg"));
  EXPECT_EQ(parsed(nested(1001, "-", "")), "error: Recursion limit exceeded");
  // Predicates, arguments, parentheses and minus signs count together.
  EXPECT_EQ(parsed(nested(251, "a[f(-(", "))]")), "error: Recursion limit exceeded");
  EXPECT_TRUE(parsed(nested(250, "a[f(-(", "))]")).starts_with("(path . (child a [(call f (neg (path . (child a"));
  // The parentheses are never closed, yet the limit is what gets reported: it is checked on the
  // way in, before the missing closers can matter.
  EXPECT_EQ(parsed(nested(2000, "(", "")), "error: Recursion limit exceeded");

  // Long flat expressions are linear and need no nesting.
  std::string sum;
  for (int i = 0; i < 200000; i++) sum += "1+";
  sum += "1";
  auto tokens = xpath_tokenize(sum);
  ASSERT_TRUE(std::holds_alternative<std::vector<XPathToken>>(tokens));
  auto expr = xpath_parse(std::get<0>(tokens));
  ASSERT_TRUE(std::holds_alternative<XPathExpr>(expr));
  // There are 200,001 numbers and 200,000 additions, one node each.
  EXPECT_EQ(std::get<XPathExpr>(expr).nodes.size(), 400001u);
}

TEST(XPathNumbers, ToAndFromText) {
  // Large and small values are written out without an exponent, and negative zero loses its sign.
  // The digits are the fewest that read back as the same double, as with the sixteen of 1/3.
  const std::pair<double, std::string_view> to[] = {
      {1.0 / 3, "0.3333333333333333"},
      {1e15, "1000000000000000"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {-0.0, "0"},
      {0.0, "0"},
      {-42, "-42"},
      {std::nan(""), "NaN"},
      {INFINITY, "Infinity"},
      {-INFINITY, "-Infinity"},
  };
  for (auto& [v, text] : to) EXPECT_EQ(xpath_number_to_string(v), text) << v;

  // A no-break space is trimmed like an ordinary one, and digits may be missing on one side of the
  // point.
  const std::pair<std::string_view, double> from[] = {
      {" 12 ", 12}, {"-.5", -0.5}, {"\u00a012\u00a0", 12}, {"5.", 5}, {"007", 7}, {"-0", -0.0},
      {"0.1", 0.1},
  };
  for (auto& [text, v] : from) EXPECT_EQ(xpath_string_to_number(text), v) << text;
  // Needed besides the table, because -0.0 == 0.0 would let a lost sign pass there.
  EXPECT_TRUE(std::signbit(xpath_string_to_number("-0")));
  // The accepted form is narrow: no plus sign, exponent, hexadecimal or space after the minus.
  // Infinity is refused too, although the conversion to text prints that very word, so the two
  // directions are not inverses.
  for (std::string_view bad : {"+1", "", " ", "-", ".", "1e3", "1,5", "Infinity", "NaN", "1.2.3", "- 1", "0x10"})
    EXPECT_TRUE(std::isnan(xpath_string_to_number(bad))) << bad;
}

}  // namespace
}  // namespace vh
