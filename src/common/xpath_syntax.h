// XPath 1.0 expressions as text: the lexer (xpath_tokenize), the recursive-descent parser
// (xpath_parse) and the conversions between numbers and text. Pure host code: nothing here
// touches guest memory or the Environment, so unit tests and fuzz targets link it alone.
//
// A parsed expression is one XPathExpr: its nodes live in one list and refer to each other by
// index, so a tree of any size is dropped without recursion. Nesting (parentheses, predicates,
// function arguments and unary minus together) is limited to kXPathMaxNesting levels, which
// bounds the parser's and the evaluator's recursion.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vh {

inline constexpr int kXPathMaxNesting = 1000;

enum class XPathTokenKind : uint8_t {
  LeftParen,
  RightParen,
  LeftBracket,
  RightBracket,
  Dot,
  DotDot,
  At,
  Comma,
  ColonColon,
  Slash,
  SlashSlash,
  Pipe,
  Plus,
  Minus,
  Equal,
  NotEqual,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  NameTestStar,
  MultiplyStar,
  Literal,
  NumberToken,
  Name,
  VariableRef,
  OperatorName,
};

struct XPathToken {
  XPathTokenKind kind;
  double number = 0;  // NumberToken
  std::string text;   // Literal, Name, VariableRef, OperatorName
  bool operator==(const XPathToken& o) const;
};

enum class XPathAxis : uint8_t {
  Child,
  Descendant,
  DescendantOrSelf,
  Parent,
  Ancestor,
  AncestorOrSelf,
  FollowingSibling,
  PrecedingSibling,
  Following,
  Preceding,
  Attribute,
  Self,
};

enum class XPathTestKind : uint8_t { QName, AnyName, NamespaceAny, NodeType, TextType, CommentType, PiType };

struct XPathNodeTest {
  XPathTestKind kind = XPathTestKind::NodeType;
  std::string local;                  // QName
  std::optional<std::string> prefix;  // QName (optional), NamespaceAny
  std::optional<std::string> target;  // PiType
};

using XPathExprId = uint32_t;

struct XPathStep {
  XPathAxis axis = XPathAxis::Child;
  XPathNodeTest test;
  std::vector<XPathExprId> predicates;
};

enum class XPathExprKind : uint8_t {
  Or,
  And,
  Compare,
  Arith,
  Negate,
  Union,
  Path,
  Filter,
  Literal,
  Number,
  FunctionCall,
  Variable,
};

enum class XPathPathStart : uint8_t { Absolute, Relative, FromExpr };

// One node of the tree. The fields used depend on the kind:
//   Or, And, Union: left, right; Compare, Arith: left, right, op; Negate: left;
//   Path: start, steps, left (the FromExpr start); Filter: left (primary), args (predicates);
//   Literal, Variable: text; Number: number; FunctionCall: text (name as written), args.
struct XPathNode {
  explicit XPathNode(XPathExprKind k) : kind(k) {}
  XPathExprKind kind;
  XPathTokenKind op = XPathTokenKind::Plus;  // Compare, Arith (OperatorName: text holds div or mod)
  XPathPathStart start = XPathPathStart::Relative;
  XPathExprId left = 0, right = 0;
  double number = 0;
  std::string text;
  std::vector<XPathExprId> args;
  std::vector<XPathStep> steps;
};

struct XPathExpr {
  std::vector<XPathNode> nodes;
  XPathExprId root = 0;
  const XPathNode& at(XPathExprId id) const { return nodes[id]; }
};

// A lexer or parser result: the value, or the failure's message.
template <class T>
using XPathResult = std::variant<T, std::string>;

XPathResult<std::vector<XPathToken>> xpath_tokenize(std::string_view expression);
XPathResult<XPathExpr> xpath_parse(const std::vector<XPathToken>& tokens);

// The expression as an s-expression, for tests and diagnostics.
std::string xpath_sexpr(const XPathExpr& expr);

// Unicode White_Space: what the lexer skips and normalize-space and number conversion strip.
bool xpath_is_white_space(uint32_t cp);

// XPath's number to text and text to number conversions.
std::string xpath_number_to_string(double v);
double xpath_string_to_number(std::string_view text);

}  // namespace vh
