// XPath lexer, parser and number conversions.
#include "common/xpath_syntax.h"

#include <charconv>
#include <cmath>

#include "common/text.h"

namespace vh {

namespace {

// A failure inside the lexer or the parser; caught at the entry point and returned as text.
struct SyntaxFailure {
  std::string message;
};

bool is_digit(uint32_t c) { return c >= '0' && c <= '9'; }
bool is_name_start(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c > 0x7F; }
bool is_name_char(uint32_t c) { return is_name_start(c) || is_digit(c) || c == '-' || c == '.'; }

bool has_payload(XPathTokenKind k) {
  return k == XPathTokenKind::Literal || k == XPathTokenKind::NumberToken || k == XPathTokenKind::Name ||
         k == XPathTokenKind::VariableRef || k == XPathTokenKind::OperatorName;
}

// A decimal run of digits and at most one point (either end may be the point) as a double.
double parse_decimal(std::string_view run) {
  std::string text;
  if (run.front() == '.') text += '0';
  text += run;
  if (run.back() == '.') text += '0';
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  return v;
}

class Lexer {
 public:
  explicit Lexer(std::string_view expression) : cps_(utf8_decode(expression)) {}

  std::vector<XPathToken> run() {
    while (true) {
      while (i_ < cps_.size() && xpath_is_white_space(cps_[i_])) i_++;
      if (i_ >= cps_.size()) break;
      lex_one();
    }
    return std::move(out_);
  }

 private:
  uint32_t at(size_t k) const { return k < cps_.size() ? cps_[k] : 0; }

  bool operator_position() const {
    if (out_.empty()) return false;
    switch (out_.back().kind) {
      case XPathTokenKind::RightParen:
      case XPathTokenKind::RightBracket:
      case XPathTokenKind::Dot:
      case XPathTokenKind::DotDot:
      case XPathTokenKind::NameTestStar:
      case XPathTokenKind::Literal:
      case XPathTokenKind::NumberToken:
      case XPathTokenKind::Name:
      case XPathTokenKind::VariableRef:
        return true;
      default:
        return false;
    }
  }

  void push(XPathTokenKind k, size_t len = 1) {
    out_.push_back({k, 0, {}});
    i_ += len;
  }

  std::string text(size_t from, size_t to) const {
    std::string s;
    for (size_t k = from; k < to; k++) utf8_append(s, cps_[k]);
    return s;
  }

  [[noreturn]] void bad_char(uint32_t c) {
    std::string s = "Invalid expression character '";
    utf8_append(s, c);
    s += "'";
    throw SyntaxFailure{s};
  }

  void lex_one() {
    uint32_t c = cps_[i_];
    using K = XPathTokenKind;
    switch (c) {
      case '(': return push(K::LeftParen);
      case ')': return push(K::RightParen);
      case '[': return push(K::LeftBracket);
      case ']': return push(K::RightBracket);
      case '@': return push(K::At);
      case ',': return push(K::Comma);
      case '+': return push(K::Plus);
      case '-': return push(K::Minus);
      case '=': return push(K::Equal);
      case '|': return push(K::Pipe);
      case '!':
        if (at(i_ + 1) == '=') return push(K::NotEqual, 2);
        bad_char(c);
      case '<': return at(i_ + 1) == '=' ? push(K::LessEqual, 2) : push(K::Less);
      case '>': return at(i_ + 1) == '=' ? push(K::GreaterEqual, 2) : push(K::Greater);
      case '/': return at(i_ + 1) == '/' ? push(K::SlashSlash, 2) : push(K::Slash);
      case ':':
        if (at(i_ + 1) == ':') return push(K::ColonColon, 2);
        bad_char(c);
      case '*': return push(operator_position() ? K::MultiplyStar : K::NameTestStar);
      case '.':
        if (at(i_ + 1) == '.') return push(K::DotDot, 2);
        if (!is_digit(at(i_ + 1))) return push(K::Dot);
        return number();
      case '"':
      case '\'': return literal(c);
      case '$': return variable();
      default: break;
    }
    if (is_digit(c)) return number();
    if (is_name_start(c)) return name();
    bad_char(c);
  }

  void number() {
    size_t start = i_;
    int points = 0;
    while (i_ < cps_.size() && (is_digit(cps_[i_]) || cps_[i_] == '.')) points += cps_[i_++] == '.';
    std::string run = text(start, i_);
    if (points > 1) throw SyntaxFailure{"Invalid number " + run};
    out_.push_back({XPathTokenKind::NumberToken, parse_decimal(run), {}});
  }

  void literal(uint32_t quote) {
    size_t start = i_ + 1, end = start;
    while (end < cps_.size() && cps_[end] != quote) end++;
    if (end >= cps_.size()) throw SyntaxFailure{"Unfinished literal"};
    out_.push_back({XPathTokenKind::Literal, 0, text(start, end)});
    i_ = end + 1;
  }

  void variable() {
    size_t start = ++i_;
    while (i_ < cps_.size() && (is_name_char(cps_[i_]) || cps_[i_] == ':')) i_++;
    out_.push_back({XPathTokenKind::VariableRef, 0, text(start, i_)});
  }

  void name() {
    size_t start = i_;
    while (i_ < cps_.size() && is_name_char(cps_[i_])) i_++;
    if (at(i_) == ':' && i_ + 1 < cps_.size()) {
      uint32_t after = cps_[i_ + 1];
      if (after == '*') {
        i_ += 2;
      } else if (after != ':' && is_name_start(after)) {
        i_ += 1;
        while (i_ < cps_.size() && is_name_char(cps_[i_])) i_++;
      }
    }
    std::string word = text(start, i_);
    bool op = operator_position() && (word == "and" || word == "or" || word == "mod" || word == "div");
    out_.push_back({op ? XPathTokenKind::OperatorName : XPathTokenKind::Name, 0, std::move(word)});
  }

  std::vector<uint32_t> cps_;
  size_t i_ = 0;
  std::vector<XPathToken> out_;
};

class Parser {
 public:
  explicit Parser(const std::vector<XPathToken>& tokens) : t_(tokens) {}

  XPathExpr run() {
    if (t_.empty()) fail();
    XPathExprId root = expr();
    if (p_ != t_.size()) fail();
    out_.root = root;
    return std::move(out_);
  }

 private:
  using K = XPathTokenKind;

  [[noreturn]] static void fail() { throw SyntaxFailure{"Invalid expression"}; }

  const XPathToken* peek(size_t ahead = 0) const { return p_ + ahead < t_.size() ? &t_[p_ + ahead] : nullptr; }
  bool is(K k, size_t ahead = 0) const {
    const XPathToken* t = peek(ahead);
    return t && t->kind == k;
  }
  bool is_word(K k, std::string_view w, size_t ahead = 0) const { return is(k, ahead) && t_[p_ + ahead].text == w; }
  void expect(K k) {
    if (!is(k)) fail();
    p_++;
  }

  XPathExprId add(XPathNode n) {
    out_.nodes.push_back(std::move(n));
    return XPathExprId(out_.nodes.size() - 1);
  }
  XPathExprId binary(XPathExprKind kind, XPathExprId l, XPathExprId r, K op = K::Plus, std::string text = {}) {
    XPathNode n{kind};
    n.left = l;
    n.right = r;
    n.op = op;
    n.text = std::move(text);
    return add(std::move(n));
  }

  // One nesting level more for the duration of a nested expression.
  struct Nest {
    explicit Nest(int& depth) : d(depth) {
      if (++d > kXPathMaxNesting) throw SyntaxFailure{"Recursion limit exceeded"};
    }
    ~Nest() { d--; }
    int& d;
  };
  XPathExprId nested_expr() {
    Nest n(depth_);
    return expr();
  }

  XPathExprId expr() {
    XPathExprId l = and_expr();
    while (is_word(K::OperatorName, "or")) {
      p_++;
      l = binary(XPathExprKind::Or, l, and_expr());
    }
    return l;
  }
  XPathExprId and_expr() {
    XPathExprId l = equality();
    while (is_word(K::OperatorName, "and")) {
      p_++;
      l = binary(XPathExprKind::And, l, equality());
    }
    return l;
  }
  XPathExprId equality() {
    XPathExprId l = relational();
    while (is(K::Equal) || is(K::NotEqual)) {
      K op = t_[p_++].kind;
      l = binary(XPathExprKind::Compare, l, relational(), op);
    }
    return l;
  }
  XPathExprId relational() {
    XPathExprId l = additive();
    while (is(K::Less) || is(K::LessEqual) || is(K::Greater) || is(K::GreaterEqual)) {
      K op = t_[p_++].kind;
      l = binary(XPathExprKind::Compare, l, additive(), op);
    }
    return l;
  }
  XPathExprId additive() {
    XPathExprId l = multiplicative();
    while (is(K::Plus) || is(K::Minus)) {
      K op = t_[p_++].kind;
      l = binary(XPathExprKind::Arith, l, multiplicative(), op);
    }
    return l;
  }
  XPathExprId multiplicative() {
    XPathExprId l = unary();
    while (is(K::MultiplyStar) || is_word(K::OperatorName, "div") || is_word(K::OperatorName, "mod")) {
      const XPathToken& op = t_[p_++];
      l = binary(XPathExprKind::Arith, l, unary(), op.kind, op.text);
    }
    return l;
  }
  XPathExprId unary() {
    if (is(K::Minus)) {
      p_++;
      Nest n(depth_);
      XPathNode neg{XPathExprKind::Negate};
      neg.left = unary();
      return add(std::move(neg));
    }
    XPathExprId l = path_expr();
    while (is(K::Pipe)) {
      p_++;
      l = binary(XPathExprKind::Union, l, path_expr());
    }
    return l;
  }

  bool step_start() const {
    const XPathToken* t = peek();
    if (!t) return false;
    switch (t->kind) {
      case K::Dot:
      case K::DotDot:
      case K::At:
      case K::NameTestStar:
        return true;
      case K::Name:
        if (!is(K::LeftParen, 1)) return true;
        return t->text == "node" || t->text == "text" || t->text == "comment" || t->text == "processing-instruction";
      default:
        return false;
    }
  }

  static XPathStep descendant_or_self() {
    XPathStep s;
    s.axis = XPathAxis::DescendantOrSelf;
    return s;
  }

  XPathExprId path_expr() {
    XPathNode path{XPathExprKind::Path};
    if (is(K::Slash)) {
      p_++;
      path.start = XPathPathStart::Absolute;
      if (step_start()) relative_path(path.steps);
      return add(std::move(path));
    }
    if (is(K::SlashSlash)) {
      p_++;
      path.start = XPathPathStart::Absolute;
      path.steps.push_back(descendant_or_self());
      relative_path(path.steps);
      return add(std::move(path));
    }
    if (step_start()) {
      relative_path(path.steps);
      return add(std::move(path));
    }
    XPathExprId filter = primary();
    if (is(K::LeftBracket)) {
      XPathNode f{XPathExprKind::Filter};
      f.left = filter;
      predicates(f.args);
      filter = add(std::move(f));
    }
    if (!is(K::Slash) && !is(K::SlashSlash)) return filter;
    if (t_[p_++].kind == K::SlashSlash) path.steps.push_back(descendant_or_self());
    path.start = XPathPathStart::FromExpr;
    path.left = filter;
    relative_path(path.steps);
    return add(std::move(path));
  }

  void predicates(std::vector<XPathExprId>& out) {
    while (is(K::LeftBracket)) {
      p_++;
      out.push_back(nested_expr());
      expect(K::RightBracket);
    }
  }

  XPathExprId primary() {
    const XPathToken* t = peek();
    if (!t) fail();
    switch (t->kind) {
      case K::NumberToken: {
        XPathNode n{XPathExprKind::Number};
        n.number = t->number;
        p_++;
        return add(std::move(n));
      }
      case K::Literal:
      case K::VariableRef: {
        XPathNode n{t->kind == K::Literal ? XPathExprKind::Literal : XPathExprKind::Variable};
        n.text = t->text;
        p_++;
        return add(std::move(n));
      }
      case K::LeftParen: {
        p_++;
        XPathExprId e = nested_expr();
        expect(K::RightParen);
        return e;
      }
      case K::Name:
        if (is(K::LeftParen, 1)) return function_call();
        fail();
      default:
        fail();
    }
  }

  XPathExprId function_call() {
    XPathNode call{XPathExprKind::FunctionCall};
    call.text = t_[p_].text;
    p_ += 2;
    if (is(K::RightParen)) {
      p_++;
      return add(std::move(call));
    }
    call.args.push_back(nested_expr());
    while (is(K::Comma)) {
      p_++;
      call.args.push_back(nested_expr());
    }
    expect(K::RightParen);
    return add(std::move(call));
  }

  void relative_path(std::vector<XPathStep>& steps) {
    steps.push_back(step());
    while (is(K::Slash) || is(K::SlashSlash)) {
      if (t_[p_++].kind == K::SlashSlash) steps.push_back(descendant_or_self());
      steps.push_back(step());
    }
  }

  static std::optional<XPathAxis> axis_named(std::string_view n) {
    static constexpr std::pair<std::string_view, XPathAxis> kAxes[] = {
        {"child", XPathAxis::Child},
        {"descendant", XPathAxis::Descendant},
        {"descendant-or-self", XPathAxis::DescendantOrSelf},
        {"parent", XPathAxis::Parent},
        {"ancestor", XPathAxis::Ancestor},
        {"ancestor-or-self", XPathAxis::AncestorOrSelf},
        {"following-sibling", XPathAxis::FollowingSibling},
        {"preceding-sibling", XPathAxis::PrecedingSibling},
        {"following", XPathAxis::Following},
        {"preceding", XPathAxis::Preceding},
        {"attribute", XPathAxis::Attribute},
        {"self", XPathAxis::Self},
    };
    for (auto& [name, axis] : kAxes)
      if (name == n) return axis;
    return std::nullopt;
  }

  XPathStep step() {
    XPathStep s;
    if (is(K::Dot) || is(K::DotDot)) {
      s.axis = t_[p_++].kind == K::Dot ? XPathAxis::Self : XPathAxis::Parent;
      return s;
    }
    if (is(K::At)) {
      p_++;
      s.axis = XPathAxis::Attribute;
    } else if (is(K::Name) && is(K::ColonColon, 1)) {
      const std::string& n = t_[p_].text;
      if (n == "namespace") throw SyntaxFailure{"XPath namespace axis is not implemented yet"};
      auto axis = axis_named(n);
      if (!axis) throw SyntaxFailure{"Invalid axis " + n};
      s.axis = *axis;
      p_ += 2;
    }
    const XPathToken* t = peek();
    if (!t) fail();
    if (t->kind == K::NameTestStar) {
      s.test.kind = XPathTestKind::AnyName;
      p_++;
    } else if (t->kind == K::Name) {
      const std::string& n = t->text;
      bool call = is(K::LeftParen, 1);
      if (call && (n == "node" || n == "text" || n == "comment")) {
        s.test.kind = n == "node" ? XPathTestKind::NodeType : n == "text" ? XPathTestKind::TextType
                                                                          : XPathTestKind::CommentType;
        p_ += 2;
        expect(K::RightParen);
      } else if (call && n == "processing-instruction") {
        s.test.kind = XPathTestKind::PiType;
        p_ += 2;
        if (is(K::Literal)) s.test.target = t_[p_++].text;
        expect(K::RightParen);
      } else {
        if (n.size() >= 2 && n.compare(n.size() - 2, 2, ":*") == 0) {
          s.test.kind = XPathTestKind::NamespaceAny;
          s.test.prefix = n.substr(0, n.size() - 2);
        } else if (size_t colon = n.find(':'); colon != std::string::npos) {
          s.test.kind = XPathTestKind::QName;
          s.test.prefix = n.substr(0, colon);
          s.test.local = n.substr(colon + 1);
        } else {
          s.test.kind = XPathTestKind::QName;
          s.test.local = n;
        }
        p_++;
      }
    } else {
      fail();
    }
    predicates(s.predicates);
    return s;
  }

  const std::vector<XPathToken>& t_;
  size_t p_ = 0;
  int depth_ = 0;
  XPathExpr out_;
};

const char* op_text(XPathTokenKind k) {
  switch (k) {
    case XPathTokenKind::Plus: return "+";
    case XPathTokenKind::Minus: return "-";
    case XPathTokenKind::MultiplyStar: return "*";
    case XPathTokenKind::Equal: return "=";
    case XPathTokenKind::NotEqual: return "!=";
    case XPathTokenKind::Less: return "<";
    case XPathTokenKind::LessEqual: return "<=";
    case XPathTokenKind::Greater: return ">";
    case XPathTokenKind::GreaterEqual: return ">=";
    default: return "?";
  }
}

const char* axis_text(XPathAxis a) {
  static constexpr const char* kNames[] = {"child",     "descendant", "descendant-or-self", "parent",
                                           "ancestor",  "ancestor-or-self", "following-sibling",
                                           "preceding-sibling", "following", "preceding", "attribute", "self"};
  return kNames[size_t(a)];
}

void sexpr(const XPathExpr& e, XPathExprId id, std::string& out) {
  const XPathNode& n = e.at(id);
  auto two = [&](const char* head) {
    out += "(";
    out += head;
    out += " ";
    sexpr(e, n.left, out);
    out += " ";
    sexpr(e, n.right, out);
    out += ")";
  };
  auto preds = [&](const std::vector<XPathExprId>& ps) {
    for (XPathExprId p : ps) {
      out += " [";
      sexpr(e, p, out);
      out += "]";
    }
  };
  switch (n.kind) {
    case XPathExprKind::Or: return two("or");
    case XPathExprKind::And: return two("and");
    case XPathExprKind::Union: return two("union");
    case XPathExprKind::Compare:
    case XPathExprKind::Arith: return two(n.op == XPathTokenKind::OperatorName ? n.text.c_str() : op_text(n.op));
    case XPathExprKind::Negate:
      out += "(neg ";
      sexpr(e, n.left, out);
      out += ")";
      return;
    case XPathExprKind::Literal: out += "'" + n.text + "'"; return;
    case XPathExprKind::Number: out += xpath_number_to_string(n.number); return;
    case XPathExprKind::Variable: out += "$" + n.text; return;
    case XPathExprKind::FunctionCall:
      out += "(call " + n.text;
      for (XPathExprId a : n.args) {
        out += " ";
        sexpr(e, a, out);
      }
      out += ")";
      return;
    case XPathExprKind::Filter:
      out += "(filter ";
      sexpr(e, n.left, out);
      preds(n.args);
      out += ")";
      return;
    case XPathExprKind::Path:
      out += "(path ";
      if (n.start == XPathPathStart::Absolute) out += "/";
      if (n.start == XPathPathStart::Relative) out += ".";
      if (n.start == XPathPathStart::FromExpr) sexpr(e, n.left, out);
      for (const XPathStep& s : n.steps) {
        out += " (";
        out += axis_text(s.axis);
        out += " ";
        switch (s.test.kind) {
          case XPathTestKind::QName: out += (s.test.prefix ? *s.test.prefix + ":" : "") + s.test.local; break;
          case XPathTestKind::AnyName: out += "*"; break;
          case XPathTestKind::NamespaceAny: out += *s.test.prefix + ":*"; break;
          case XPathTestKind::NodeType: out += "node()"; break;
          case XPathTestKind::TextType: out += "text()"; break;
          case XPathTestKind::CommentType: out += "comment()"; break;
          case XPathTestKind::PiType:
            out += "processing-instruction(" + (s.test.target ? "'" + *s.test.target + "'" : "") + ")";
            break;
        }
        preds(s.predicates);
        out += ")";
      }
      out += ")";
      return;
  }
}

}  // namespace

bool XPathToken::operator==(const XPathToken& o) const {
  if (kind != o.kind) return false;
  if (!has_payload(kind)) return true;
  return kind == XPathTokenKind::NumberToken ? number == o.number : text == o.text;
}

bool xpath_is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

XPathResult<std::vector<XPathToken>> xpath_tokenize(std::string_view expression) {
  try {
    return Lexer(expression).run();
  } catch (SyntaxFailure& f) {
    return std::move(f.message);
  }
}

XPathResult<XPathExpr> xpath_parse(const std::vector<XPathToken>& tokens) {
  try {
    return Parser(tokens).run();
  } catch (SyntaxFailure& f) {
    return std::move(f.message);
  }
}

std::string xpath_sexpr(const XPathExpr& expr) {
  std::string out;
  if (!expr.nodes.empty()) sexpr(expr, expr.root, out);
  return out;
}

std::string xpath_number_to_string(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

double xpath_string_to_number(std::string_view text) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::vector<uint32_t> cps = utf8_decode(text);
  size_t b = 0, e = cps.size();
  while (b < e && xpath_is_white_space(cps[b])) b++;
  while (e > b && xpath_is_white_space(cps[e - 1])) e--;
  bool negative = b < e && cps[b] == '-';
  if (negative) b++;
  if (b == e) return kNaN;
  std::string run;
  int points = 0;
  for (size_t k = b; k < e; k++) {
    if (cps[k] == '.')
      points++;
    else if (!is_digit(cps[k]))
      return kNaN;
    run += char(cps[k]);
  }
  if (points > 1 || run == ".") return kNaN;
  double v = parse_decimal(run);
  return negative ? -v : v;
}

}  // namespace vh
