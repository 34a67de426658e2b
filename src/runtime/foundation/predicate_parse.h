// Predicate format strings as host data: the tokenizer and the recursive-descent parser that make
// a predicate tree, and the text rules its evaluation and printing share (folding, wildcard
// matching, number and string spelling). Nothing here touches guest memory: format arguments and
// number reading come through a PredicateParseContext.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct PredicateExpression {
  enum Tag : uint8_t { Self = 0, KeyPath = 1, Object = 2, String = 3, Number = 4, Boolean = 5, Nil = 6, Aggregate = 7 };
  Tag tag = Nil;
  std::string text;       // key path or string
  GuestAddr object = 0;   // a %@ argument (held by the predicate's retained list)
  double number = 0;
  bool boolean = false;
  std::vector<PredicateExpression> items;  // aggregate
};

// Operator codes; their printed names are kPredicateOperatorNames.
enum class PredicateOperator : uint8_t {
  Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, BeginsWith, EndsWith, Contains, Like, Matches, In,
  Between
};
extern const char* const kPredicateOperatorNames[13];

struct PredicateNode {
  enum Tag : uint8_t { True = 0, False = 1, Not = 2, And = 3, Or = 4, Comparison = 5 };
  Tag tag = True;
  std::vector<PredicateNode> children;  // NOT: one; AND, OR: two or more
  PredicateOperator op = PredicateOperator::Equal;
  uint8_t modifier = 0;  // 0 none, 1 ANY, 2 ALL
  bool case_insensitive = false;
  bool diacritic_insensitive = false;
  PredicateExpression left, right;
};

// Nesting of "(", NOT and "{" beyond this fails the parse ("predicate nested too deeply").
constexpr uint32_t kPredicateMaxNesting = 1000;

// What a parse needs from its caller: the expression for each format argument, in parse order,
// and the reading of a number token (nothing when the token is not wholly a number).
struct PredicateParseContext {
  virtual ~PredicateParseContext() = default;
  virtual PredicateExpression argument(char32_t conversion) = 0;
  virtual std::optional<double> read_number(std::string_view text) = 0;
};

struct PredicateParseResult {
  std::optional<PredicateNode> node;
  std::string error;  // the message when node is empty
};
PredicateParseResult ns_predicate_parse(std::string_view format, PredicateParseContext& context);

// The text folded for a comparison's options: the Latin-1 accents removed ([d]), then the full
// lower-case mapping ([c]).
std::string predicate_fold(std::string_view utf8, bool case_insensitive, bool diacritic_insensitive);
// Whether the whole text matches the pattern, "*" any run and "?" one character (code points).
bool predicate_like_match(std::string_view text, std::string_view pattern);
// The MATCHES pattern as a wildcard pattern: ".*" to "*", then "." to "?".
std::string predicate_matches_pattern(std::string_view pattern);
// A text in double quotes with backslash escapes.
std::string predicate_quote(std::string_view utf8);
// A number as printed in a predicate format: 3, 2.5, 0.001, NaN, inf, -inf.
std::string predicate_number_text(double value);
// A number as spelled in parse messages: the shortest form with a digit after the point (5.0).
std::string predicate_token_number_text(double value);

}  // namespace vh
