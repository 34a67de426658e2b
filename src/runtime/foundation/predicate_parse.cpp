#include "runtime/foundation/predicate_parse.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/text.h"
#include "runtime/foundation/string_search.h"

namespace vh {

const char* const kPredicateOperatorNames[13] = {"==", "!=", "<", "<=", ">", ">=", "BEGINSWITH", "ENDSWITH",
                                                 "CONTAINS", "LIKE", "MATCHES", "IN", "BETWEEN"};

namespace {

// ---- code points

// The scalar values of UTF-8 text; each byte that starts no valid sequence becomes one U+FFFD.
std::u32string decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t c;
    if (utf8_next_valid(s, i, c)) {
      out += char32_t(c);
    } else {
      out += char32_t(0xFFFD);
      i++;
    }
  }
  return out;
}

std::string encode(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) utf8_append(out, c);
  return out;
}

bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool alphabetic(char32_t c) { return c >= 0x80 && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC); }
bool numeric(char32_t c) {
  if (c < 0x80) return false;
  int8_t t = u_charType(UChar32(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}
bool name_char(char32_t c) { return ascii_letter(c) || ascii_digit(c) || alphabetic(c) || numeric(c); }

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

// ---- tokens

struct Token {
  enum Tag : uint8_t { Ident, Str, Num, Sym, Arg, Var };
  Tag tag = Sym;
  std::string text;
  double number = 0;
  char32_t ch = 0;
};

struct TokenizeResult {
  std::vector<Token> tokens;
  std::string error;
};

TokenizeResult tokenize(std::string_view format, PredicateParseContext& context) {
  TokenizeResult r;
  std::u32string s = decode(format);
  size_t i = 0;
  auto value_token_before = [&] {
    if (r.tokens.empty()) return false;
    Token::Tag t = r.tokens.back().tag;
    return t == Token::Ident || t == Token::Str || t == Token::Num;
  };
  while (i < s.size()) {
    char32_t c = s[i];
    if (u_isUWhiteSpace(UChar32(c))) {
      i++;
      continue;
    }
    if (c == '\'' || c == '"') {
      std::u32string text;
      size_t j = i + 1;
      bool closed = false;
      while (j < s.size()) {
        if (s[j] == c) {
          closed = true;
          break;
        }
        if (s[j] == '\\') {
          if (j + 1 >= s.size()) {
            text += s[j++];
            continue;
          }
          char32_t e = s[j + 1];
          text += e == 'n' ? char32_t('\n') : e == 't' ? char32_t('\t') : e;
          j += 2;
          continue;
        }
        text += s[j++];
      }
      if (!closed) {
        r.error = "unterminated string literal";
        return r;
      }
      r.tokens.push_back({Token::Str, encode(text), 0, 0});
      i = j + 1;
      continue;
    }
    if (c == '$') {
      size_t j = i + 1;
      while (j < s.size() && (name_char(s[j]) || s[j] == '_')) j++;
      r.tokens.push_back({Token::Var, encode(std::u32string_view(s).substr(i + 1, j - i - 1)), 0, 0});
      i = j;
      continue;
    }
    if (c == '%') {
      size_t j = i + 1;
      while (j < s.size() && (s[j] == 'h' || s[j] == 'l' || s[j] == 'q' || s[j] == 'z')) j++;
      if (j >= s.size()) {
        r.error = "dangling % in predicate format";
        return r;
      }
      r.tokens.push_back({Token::Arg, {}, 0, s[j]});
      i = j + 1;
      continue;
    }
    if (ascii_digit(c) || (c == '-' && i + 1 < s.size() && ascii_digit(s[i + 1]) && !value_token_before())) {
      size_t j = i + 1;
      while (j < s.size() && (ascii_digit(s[j]) || s[j] == '.' || s[j] == 'e' || s[j] == 'E')) j++;
      std::string text = encode(std::u32string_view(s).substr(i, j - i));
      std::optional<double> v = context.read_number(text);
      if (!v) {
        r.error = "bad number " + text;
        return r;
      }
      r.tokens.push_back({Token::Num, text, *v, 0});
      i = j;
      continue;
    }
    if (ascii_letter(c) || c == '#' || c == '@' || c == '_' || alphabetic(c)) {
      size_t j = i + 1;
      while (j < s.size() && (name_char(s[j]) || s[j] == '.' || s[j] == '@' || s[j] == '_')) j++;
      r.tokens.push_back({Token::Ident, encode(std::u32string_view(s).substr(i, j - i)), 0, 0});
      i = j;
      continue;
    }
    static constexpr std::u32string_view kPairs[] = {U"==", U"!=", U"<>", U"<=", U">=", U"=<", U"=>", U"&&", U"||"};
    size_t len = 1;
    if (i + 1 < s.size())
      for (std::u32string_view p : kPairs)
        if (s[i] == p[0] && s[i + 1] == p[1]) len = 2;
    r.tokens.push_back({Token::Sym, encode(std::u32string_view(s).substr(i, len)), 0, 0});
    i += len;
  }
  return r;
}

std::string escape_char(char32_t c, char32_t quote) {
  switch (c) {
    case '\t': return "\\t";
    case '\r': return "\\r";
    case '\n': return "\\n";
    case 0: return "\\0";
    case '\\': return "\\\\";
    default: break;
  }
  if (c == quote) return std::string("\\") + char(quote);
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
    char b[16];
    std::snprintf(b, sizeof b, "\\u{%x}", unsigned(c));
    return b;
  }
  std::string out;
  utf8_append(out, c);
  return out;
}

std::string token_text(const Token* t) {
  if (!t) return "None";
  static constexpr const char* kNames[] = {"Ident", "Str", "Num", "Sym", "Arg", "Var"};
  std::string payload;
  if (t->tag == Token::Num) payload = predicate_token_number_text(t->number);
  else if (t->tag == Token::Arg) payload = "'" + escape_char(t->ch, '\'') + "'";
  else payload = predicate_quote(t->text);
  return "Some(" + std::string(kNames[t->tag]) + "(" + payload + "))";
}

// ---- the parser

struct Failure {
  std::string message;
};

class Parser {
 public:
  Parser(std::vector<Token> tokens, PredicateParseContext& context) : tokens_(std::move(tokens)), context_(context) {}

  PredicateNode parse_or() {
    std::vector<PredicateNode> terms;
    terms.push_back(parse_and());
    while (is_word("or") || is_sym("||")) {
      pos_++;
      terms.push_back(parse_and());
    }
    return combine(std::move(terms), PredicateNode::Or);
  }
  bool at_end() const { return pos_ >= tokens_.size(); }

 private:
  const Token* peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
  bool is_sym(std::string_view s) const {
    const Token* t = peek();
    return t && t->tag == Token::Sym && t->text == s;
  }
  bool is_word(std::string_view w) const {
    const Token* t = peek();
    return t && t->tag == Token::Ident && ascii_iequal(t->text, w);
  }
  [[noreturn]] void fail(std::string message) { throw Failure{std::move(message)}; }

  // One level of "(", NOT or "{"; the guard gives it back.
  struct Level {
    Parser& p;
    explicit Level(Parser& parser) : p(parser) {
      if (++p.depth_ > kPredicateMaxNesting) {
        p.too_deep_ = true;
        p.fail("predicate nested too deeply");
      }
    }
    ~Level() { p.depth_--; }
  };

  static PredicateNode combine(std::vector<PredicateNode> terms, PredicateNode::Tag tag) {
    if (terms.size() == 1) return std::move(terms.front());
    PredicateNode n;
    n.tag = tag;
    n.children = std::move(terms);
    return n;
  }

  PredicateNode parse_and() {
    std::vector<PredicateNode> terms;
    terms.push_back(parse_unary());
    while (is_word("and") || is_sym("&&")) {
      pos_++;
      terms.push_back(parse_unary());
    }
    return combine(std::move(terms), PredicateNode::And);
  }

  static PredicateNode negate(PredicateNode inner) {
    PredicateNode n;
    n.tag = PredicateNode::Not;
    n.children.push_back(std::move(inner));
    return n;
  }

  PredicateNode parse_unary() {
    if (is_sym("!") || is_word("not")) {
      pos_++;
      Level level(*this);
      return negate(parse_unary());
    }
    if (is_sym("(")) {
      size_t open = pos_;
      try {
        Level level(*this);
        pos_++;
        PredicateNode inner = parse_or();
        if (is_sym(")")) {
          pos_++;
          return inner;
        }
      } catch (const Failure&) {
        if (too_deep_) throw;
      }
      pos_ = open;
      return parse_comparison(0);
    }
    if (is_word("truepredicate") || is_word("falsepredicate")) {
      PredicateNode n;
      n.tag = is_word("truepredicate") ? PredicateNode::True : PredicateNode::False;
      pos_++;
      return n;
    }
    if (is_word("any") || is_word("some")) {
      pos_++;
      return parse_comparison(1);
    }
    if (is_word("all")) {
      pos_++;
      return parse_comparison(2);
    }
    if (is_word("none")) {
      pos_++;
      return negate(parse_comparison(1));
    }
    return parse_comparison(0);
  }

  PredicateNode parse_comparison(uint8_t modifier) {
    PredicateNode n;
    n.tag = PredicateNode::Comparison;
    n.modifier = modifier;
    n.left = parse_expression();
    n.op = parse_operator();
    if (is_sym("[")) {
      pos_++;
      if (const Token* t = peek(); t && t->tag == Token::Ident) {
        n.case_insensitive = t->text.find('c') != std::string::npos;
        n.diacritic_insensitive = t->text.find('d') != std::string::npos;
        pos_++;
      }
      if (!is_sym("]")) fail("unterminated comparison options");
      pos_++;
    }
    n.right = parse_expression();
    return n;
  }

  PredicateOperator parse_operator() {
    const Token* t = peek();
    if (t && t->tag == Token::Sym) {
      static constexpr std::pair<std::string_view, PredicateOperator> kSymbols[] = {
          {"=", PredicateOperator::Equal},         {"==", PredicateOperator::Equal},
          {"!=", PredicateOperator::NotEqual},     {"<>", PredicateOperator::NotEqual},
          {"<", PredicateOperator::Less},          {"<=", PredicateOperator::LessOrEqual},
          {"=<", PredicateOperator::LessOrEqual},  {">", PredicateOperator::Greater},
          {">=", PredicateOperator::GreaterOrEqual}, {"=>", PredicateOperator::GreaterOrEqual}};
      for (const auto& [text, op] : kSymbols)
        if (t->text == text) {
          pos_++;
          return op;
        }
      fail("unexpected operator " + t->text);
    }
    if (t && t->tag == Token::Ident) {
      std::string word = ns_text_uppercase(t->text);
      static constexpr std::pair<std::string_view, PredicateOperator> kWords[] = {
          {"BEGINSWITH", PredicateOperator::BeginsWith}, {"ENDSWITH", PredicateOperator::EndsWith},
          {"CONTAINS", PredicateOperator::Contains},     {"LIKE", PredicateOperator::Like},
          {"MATCHES", PredicateOperator::Matches},       {"IN", PredicateOperator::In},
          {"BETWEEN", PredicateOperator::Between}};
      for (const auto& [text, op] : kWords)
        if (word == text) {
          pos_++;
          return op;
        }
      fail("unknown operator " + word);
    }
    fail("expected an operator, found " + token_text(t));
  }

  PredicateExpression parse_expression() {
    const Token* t = peek();
    if (!t) fail("unexpected end of predicate");
    PredicateExpression e;
    switch (t->tag) {
      case Token::Ident: {
        std::string word = ns_text_uppercase(t->text);
        if (word == "YES" || word == "TRUE" || word == "NO" || word == "FALSE") {
          e.tag = PredicateExpression::Boolean;
          e.boolean = word == "YES" || word == "TRUE";
        } else if (word == "NIL" || word == "NULL") {
          e.tag = PredicateExpression::Nil;
        } else if (word == "SELF") {
          e.tag = PredicateExpression::Self;
        } else {
          e.tag = PredicateExpression::KeyPath;
          e.text = t->text;
        }
        pos_++;
        return e;
      }
      case Token::Str:
        e.tag = PredicateExpression::String;
        e.text = t->text;
        pos_++;
        return e;
      case Token::Num:
        e.tag = PredicateExpression::Number;
        e.number = t->number;
        pos_++;
        return e;
      case Token::Arg: {
        char32_t conversion = t->ch;
        pos_++;
        return context_.argument(conversion);
      }
      case Token::Var:
        fail("predicate variable $" + t->text + " requires predicateWithSubstitutionVariables:");
      case Token::Sym:
        break;
    }
    if (t->text != "{") fail("unexpected " + t->text);
    Level level(*this);
    pos_++;
    e.tag = PredicateExpression::Aggregate;
    for (;;) {
      if (is_sym("}")) {
        pos_++;
        return e;
      }
      e.items.push_back(parse_expression());
      if (is_sym(",")) {
        pos_++;
        continue;
      }
      if (is_sym("}")) continue;
      fail("expected , or } in aggregate");
    }
  }

  std::vector<Token> tokens_;
  PredicateParseContext& context_;
  size_t pos_ = 0;
  uint32_t depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

PredicateParseResult ns_predicate_parse(std::string_view format, PredicateParseContext& context) {
  TokenizeResult t = tokenize(format, context);
  if (!t.error.empty()) return {std::nullopt, t.error};
  Parser parser(std::move(t.tokens), context);
  try {
    PredicateNode root = parser.parse_or();
    if (!parser.at_end()) return {std::nullopt, "unexpected trailing tokens in \"" + std::string(format) + "\""};
    return {std::move(root), {}};
  } catch (const Failure& f) {
    return {std::nullopt, f.message};
  }
}

std::string predicate_fold(std::string_view utf8, bool case_insensitive, bool diacritic_insensitive) {
  std::string text(utf8);
  if (diacritic_insensitive) {
    // U+00C0..U+00FF to their base letters; "." keeps the character (Æ, Ð, ×, Ø, Ý, Þ, ß, ...).
    static constexpr char kBase[] = "AAAAAA.CEEEEIIII.NOOOOO..UUUU...aaaaaa.ceeeeiiii.nooooo..uuuu...";
    std::u32string s = decode(text);
    for (char32_t& c : s)
      if (c >= 0xC0 && c <= 0xFF && kBase[c - 0xC0] != '.') c = char32_t(kBase[c - 0xC0]);
    text = encode(s);
  }
  return case_insensitive ? ns_text_lowercase(text) : text;
}

bool predicate_like_match(std::string_view text_utf8, std::string_view pattern_utf8) {
  std::u32string t = decode(text_utf8), p = decode(pattern_utf8);
  // One pass remembering only the last star: a wildcard match has one answer, so retrying from
  // the latest star alone finds it whenever a match exists.
  size_t ti = 0, pi = 0, star = std::u32string::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && p[pi] == t[ti]))) {
      ti++;
      pi++;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ti;
    } else if (star != std::u32string::npos) {
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') pi++;
  return pi == p.size();
}

std::string predicate_matches_pattern(std::string_view pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); i++) {
    if (pattern[i] == '.' && i + 1 < pattern.size() && pattern[i + 1] == '*') {
      out += '*';
      i++;
    } else {
      out += pattern[i] == '.' ? '?' : pattern[i];
    }
  }
  return out;
}

std::string predicate_quote(std::string_view utf8) {
  std::string out = "\"";
  for (char32_t c : decode(utf8)) out += escape_char(c, '"');
  return out + "\"";
}

std::string predicate_number_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char b[400];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed);
  return std::string(b, r.ptr);
}

std::string predicate_token_number_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v);
  std::string s(b, r.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

}  // namespace vh
