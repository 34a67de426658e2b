// The old text property-list form: { key = value; }, ( a, b ), <hex data>, quoted strings with
// escapes and unquoted words, with // and /* */ comments between tokens.
#include "common/plist.h"
#include "common/plist_detail.h"

namespace vh {

namespace {

// Returns -1 for any other character, so callers can use one call as both test and value; 'b' and
// 'B' both give 11.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Because the slash belongs to the set, two slashes inside a word do not begin a comment: a//b is
// one word. At the start of a token space() has already taken them as a comment.
bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

// Recursive descent over one view of the input: value() picks a reader by the first character, and
// dict() and array() call it back for their members. p_ is the next unread byte and never passes
// the end. A function that returns false has set error_, and its callers return at once, so p_
// still shows where reading stopped.
class TextReader {
 public:
  explicit TextReader(std::string_view s) : s_(s) {}

  PlistResult run() {
    PlistResult r;
    r.format = PlistFormat::Text;
    if (!space()) return fail();
    if (at_end()) {
      error_ = "empty property list";
      return fail();
    }
    // Space after the value has to be skipped before the end test, or a final newline or comment
    // would count as garbage.
    if (!value(0, r.value) || !space()) return fail();
    if (!at_end()) {
      error_ = "trailing garbage after the property list";
      return fail();
    }
    return r;
  }

 private:
  PlistResult fail() { return plist_detail::failure(error_ + " (at byte " + std::to_string(p_) + ")", PlistFormat::Text); }

  // Keeps the first message and returns false, so callers can report and leave in one statement.
  bool error(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }

  bool at_end() const { return p_ >= s_.size(); }
  // The zero at the end matches no token, so callers can compare without a bounds check. A real
  // zero byte looks the same, which is why at_end() is asked separately.
  char peek() const { return at_end() ? '\0' : s_[p_]; }

  // White space and comments; an unterminated block comment is an error.
  bool space() {
    for (;;) {
      while (!at_end() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r' || s_[p_] == '\f' ||
                           s_[p_] == '\v'))
        ++p_;
      if (s_.substr(p_, 2) == "//") {
        size_t e = s_.find('\n', p_);
        p_ = e == std::string_view::npos ? s_.size() : e + 1;
      } else if (s_.substr(p_, 2) == "/*") {
        // The search starts after the two opening characters, so the opener's own star cannot
        // serve as part of the closing mark.
        size_t e = s_.find("*/", p_ + 2);
        if (e == std::string_view::npos) return error("unterminated comment");
        p_ = e + 2;
      } else {
        return true;
      }
    }
  }

  bool value(int depth, PlistValue& out) {
    // The limit bounds the recursion and with it the stack; the outermost value has depth 0.
    if (depth > kPlistMaxDepth) return error("property list nests too deeply");
    char c = peek();
    if (c == '{') return dict(depth, out);
    if (c == '(') return array(depth, out);
    if (c == '<') return data(out);
    std::string s;
    if (!string(s)) return false;
    // Numbers and booleans have no form of their own here: 12 and YES both come out as strings.
    out = PlistValue(std::move(s));
    return true;
  }

  bool dict(int depth, PlistValue& out) {
    ++p_;
    PlistDict d;
    for (;;) {
      if (!space()) return false;
      if (peek() == '}') {
        ++p_;
        break;
      }
      if (at_end()) return error("unterminated dictionary");
      std::string key;
      if (!string(key) || !space()) return false;
      if (peek() != '=') return error("expected '=' after key " + key);
      ++p_;
      PlistValue v;
      if (!space() || !value(depth + 1, v) || !space()) return false;
      // Unlike the comma in arrays, the semicolon is required after the last entry too.
      if (peek() != ';') return error("expected ';' after the value of key " + key);
      ++p_;
      d.set(std::move(key), std::move(v));
    }
    out = PlistValue(std::move(d));
    return true;
  }

  bool array(int depth, PlistValue& out) {
    ++p_;
    PlistArray a;
    for (;;) {
      if (!space()) return false;
      if (peek() == ')') {
        ++p_;
        break;
      }
      if (at_end()) return error("unterminated array");
      a.emplace_back();
      if (!value(depth + 1, a.back()) || !space()) return false;
      // After a comma the loop starts again, where ')' is accepted, so ( a, ) holds one element.
      // Without a comma ( a b ) is refused.
      if (peek() == ',') {
        ++p_;
      } else if (peek() != ')') {
        return error("expected ',' or ')' in array");
      }
    }
    out = PlistValue(std::move(a));
    return true;
  }

  // <0fbd 7777>: hex digit pairs, white space between them.
  bool data(PlistValue& out) {
    ++p_;
    PlistData d;
    // The first digit of a pair waits here, -1 meaning none. For 0f the 0 is kept, then 0 << 4 |
    // 15 gives the byte 15.
    int high = -1;
    for (;;) {
      if (at_end()) return error("unterminated data");
      char c = s_[p_++];
      if (c == '>') break;
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        // White space may separate bytes but not split one: 0f bd is two bytes, 0 f is an error.
        if (high >= 0) return error("odd hex digit in data");
        continue;
      }
      int v = hex_value(c);
      if (v < 0) return error("bad character in data");
      if (high < 0) {
        high = v;
      } else {
        d.push_back(static_cast<uint8_t>(high << 4 | v));
        high = -1;
      }
    }
    if (high >= 0) return error("odd hex digit in data");
    out = PlistValue(std::move(d));
    return true;
  }

  bool string(std::string& out) {
    char c = peek();
    if (c == '"' || c == '\'') return quoted(c, out);
    size_t start = p_;
    while (!at_end() && word_char(s_[p_])) ++p_;
    // An empty word means that the character starts no token; a missing value, as in { a = ; },
    // ends up here.
    if (p_ == start) return error(at_end() ? "unexpected end of property list" : "unexpected character");
    out.assign(s_.substr(start, p_ - start));
    return true;
  }

  // Quoted text; escapes \a \b \f \n \r \t \v, \U or \u with up to four hex digits (surrogate
  // pairs combine, a lone surrogate becomes U+FFFD), up to three octal digits, and any other
  // character for itself.
  bool quoted(char quote, std::string& out) {
    ++p_;
    // A high surrogate waits here for its other half; 0 can mean none because high surrogates
    // start at 0xD800. Whatever is appended next must call flush_high() first, or the replacement
    // character would land after later text.
    uint32_t pending_high = 0;
    auto flush_high = [&] {
      if (pending_high) utf8_append(out, 0xFFFD);
      pending_high = 0;
    };
    for (;;) {
      if (at_end()) return error("unterminated string");
      char c = s_[p_];
      if (c == quote) {
        ++p_;
        flush_high();
        return true;
      }
      if (c != '\\') {
        flush_high();
        size_t at = p_;
        uint32_t cp;
        if (!utf8_next_valid(s_, p_, cp)) return error("invalid UTF-8 in string");
        out.append(s_.substr(at, p_ - at));
        continue;
      }
      ++p_;
      if (at_end()) return error("unterminated string");
      char e = s_[p_++];
      uint32_t cp;
      if (e == 'U' || e == 'u') {
        cp = 0;
        int n = 0;
        while (n < 4 && !at_end() && hex_value(s_[p_]) >= 0) cp = cp << 4 | static_cast<uint32_t>(hex_value(s_[p_++])), ++n;
        if (n == 0) return error("bad \\U escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          flush_high();
          pending_high = cp;
          continue;
        }
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
          if (pending_high) {
            // For D83D followed by DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((pending_high - 0xD800) << 10) + (cp - 0xDC00);
            pending_high = 0;
          } else {
            cp = 0xFFFD;
          }
        }
      } else if (e >= '0' && e <= '7') {
        cp = static_cast<uint32_t>(e - '0');
        for (int n = 1; n < 3 && !at_end() && s_[p_] >= '0' && s_[p_] <= '7'; ++n) cp = cp * 8 + static_cast<uint32_t>(s_[p_++] - '0');
        // Three octal digits reach 511, so 777 is refused. 351 is 233 and is appended as the code
        // point U+00E9, not as a raw byte.
        if (cp > 0xFF) return error("bad octal escape");
      } else {
        switch (e) {
          case 'a': cp = '\a'; break;
          case 'b': cp = '\b'; break;
          case 'f': cp = '\f'; break;
          case 'n': cp = '\n'; break;
          case 'r': cp = '\r'; break;
          case 't': cp = '\t'; break;
          case 'v': cp = '\v'; break;
          default: {
            // Any other character (a quote, a backslash, a multi-byte character) stands for itself.
            --p_;
            // p_ is back on the escaped character's first byte, so that a multi-byte character is
            // decoded and copied whole.
            size_t at = p_;
            if (!utf8_next_valid(s_, p_, cp)) return error("invalid UTF-8 in string");
            flush_high();
            out.append(s_.substr(at, p_ - at));
            continue;
          }
        }
      }
      flush_high();
      utf8_append(out, cp);
    }
  }

  std::string_view s_;
  size_t p_ = 0;
  std::string error_;
};

}  // namespace

PlistResult plist_parse_text(std::span<const uint8_t> bytes) {
  return TextReader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).run();
}

}  // namespace vh
