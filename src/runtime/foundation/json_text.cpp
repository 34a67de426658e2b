#include "runtime/foundation/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/foundation/string_encoding.h"
#include "common/text.h"

namespace vh {

namespace {

std::optional<std::u32string> scalars_of(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  return ns_scalars_of_utf8(*text);
}

std::optional<std::u32string> from_utf16(std::span<const uint8_t> bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  return scalars_of(ns_text_from_utf16_strict(ns_utf16_units_from_bytes(bytes, big_endian)));
}

struct JsonParser {
  std::u32string text;
  size_t pos = 0;

  bool at_end() const { return pos >= text.size(); }
  char32_t peek() const { return text[pos]; }
  void skip_whitespace() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos;
  }
  std::string fail(std::string_view message) const {
    return std::string(message) + " around character " + std::to_string(pos) + ".";
  }
};

using Parsed = std::variant<JsonValue, std::string>;

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

Parsed json_parse_value(JsonParser& p, uint32_t depth);

std::optional<std::string> json_expect_literal(JsonParser& p, std::u32string_view literal) {
  if (p.text.compare(p.pos, literal.size(), literal) != 0) return p.fail("Invalid value");
  p.pos += literal.size();
  return std::nullopt;
}

// A 16-bit unit from four hexadecimal digits after "\u", or the message.
std::variant<uint16_t, std::string> json_parse_hex4(JsonParser& p) {
  if (p.text.size() - p.pos < 4) return p.fail("Invalid escape sequence");
  uint16_t unit = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    char32_t c = p.text[p.pos + k];
    unit = uint16_t(unit << 4);
    if (c >= '0' && c <= '9') unit |= uint16_t(c - '0');
    else if (c >= 'a' && c <= 'f') unit |= uint16_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') unit |= uint16_t(c - 'A' + 10);
    else ok = false;
  }
  p.pos += 4;
  if (!ok) return p.fail("Invalid escape sequence");
  return unit;
}

std::variant<std::string, std::string> json_parse_string(JsonParser& p) {
  using R = std::variant<std::string, std::string>;
  auto error = [](std::string m) { return R(std::in_place_index<1>, std::move(m)); };
  ++p.pos;
  std::string out;
  while (true) {
    if (p.at_end()) return error(p.fail("Unterminated string"));
    char32_t c = p.text[p.pos++];
    if (c == '"') return R(std::in_place_index<0>, std::move(out));
    if (c == '\\') {
      if (p.at_end()) return error(p.fail("Unterminated string"));
      char32_t e = p.text[p.pos++];
      switch (e) {
        case '"': out += '"'; continue;
        case '/': out += '/'; continue;
        case '\\': out += '\\'; continue;
        case 'b': out += '\b'; continue;
        case 'f': out += '\f'; continue;
        case 'n': out += '\n'; continue;
        case 'r': out += '\r'; continue;
        case 't': out += '\t'; continue;
        case 'u': break;
        default: return error(p.fail("Invalid escape sequence"));
      }
      auto first = json_parse_hex4(p);
      if (auto* m = std::get_if<std::string>(&first)) return error(*m);
      char32_t code = std::get<uint16_t>(first);
      if (code >= 0xD800 && code <= 0xDBFF && p.text.size() - p.pos >= 2 && p.text[p.pos] == '\\' &&
          p.text[p.pos + 1] == 'u') {
        p.pos += 2;
        auto second = json_parse_hex4(p);
        if (auto* m = std::get_if<std::string>(&second)) return error(*m);
        char32_t low = std::get<uint16_t>(second);
        if (low < 0xDC00 || low > 0xDFFF) return error(p.fail("Invalid surrogate pair"));
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      }
      if (code >= 0xD800 && code <= 0xDFFF) return error(p.fail("Invalid unicode escape"));
      utf8_append(out, code);
      continue;
    }
    if (c < 0x20) return error(p.fail("Unescaped control character"));
    utf8_append(out, c);
  }
}

}  // namespace

int64_t json_decimal_order(std::string_view number) {
  size_t e = number.find_first_of("eE");
  std::string_view mantissa = number.substr(0, e);
  if (!mantissa.empty() && mantissa[0] == '-') mantissa.remove_prefix(1);
  // The written exponent, saturated far beyond any order a double can reach.
  constexpr int64_t kSaturate = int64_t(1) << 40;
  int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view t = number.substr(e + 1);
    bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    for (char c : t) exponent = std::min(exponent * 10 + (c - '0'), kSaturate);
    if (negative) exponent = -exponent;
  }
  size_t point = mantissa.find('.');
  size_t whole = point == std::string_view::npos ? mantissa.size() : point;
  size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return std::numeric_limits<int64_t>::min();
  int64_t position = first < whole ? int64_t(whole - first - 1) : -int64_t(first - whole);
  return position + exponent;
}

namespace {

Parsed json_parse_number(JsonParser& p) {
  std::string digits;
  bool is_float = false;
  auto take_digits = [&] {
    size_t start = p.pos;
    while (!p.at_end() && is_digit(p.peek())) digits += char(p.text[p.pos++]);
    return p.pos > start;
  };
  if (p.peek() == '-') digits += char(p.text[p.pos++]);
  if (!take_digits()) return p.fail("Invalid number");
  if (!p.at_end() && p.peek() == '.') {
    is_float = true;
    digits += char(p.text[p.pos++]);
    if (!take_digits()) return p.fail("Invalid number");
  }
  if (!p.at_end() && (p.peek() == 'e' || p.peek() == 'E')) {
    is_float = true;
    digits += 'e';
    ++p.pos;
    if (!p.at_end() && (p.peek() == '+' || p.peek() == '-')) digits += char(p.text[p.pos++]);
    if (!take_digits()) return p.fail("Invalid number");
  }
  const char* begin = digits.data();
  const char* end = begin + digits.size();
  JsonValue v;
  if (!is_float) {
    int64_t i = 0;
    auto [ptr, ec] = std::from_chars(begin, end, i);
    if (ec == std::errc{} && ptr == end) {
      v.kind = JsonValue::Kind::Int;
      v.i = i;
      return v;
    }
  }
  v.kind = JsonValue::Kind::Float;
  double d = 0;
  auto [ptr, ec] = std::from_chars(begin, end, d);
  if (ec == std::errc::result_out_of_range) {
    // The magnitude left the double range: past the largest is infinity, below the smallest zero.
    // Which one is the value's, not the written exponent's: 400 digits with "e-10" are large.
    d = json_decimal_order(digits) >= 0 ? HUGE_VAL : 0.0;
    if (digits.front() == '-') d = -d;
  }
  v.d = d;
  return v;
}

Parsed json_parse_array(JsonParser& p, uint32_t depth) {
  JsonValue v;
  v.kind = JsonValue::Kind::Array;
  ++p.pos;
  p.skip_whitespace();
  if (!p.at_end() && p.peek() == ']') {
    ++p.pos;
    return v;
  }
  while (true) {
    Parsed item = json_parse_value(p, depth + 1);
    if (item.index() == 1) return item;
    v.items.push_back(std::move(std::get<0>(item)));
    p.skip_whitespace();
    if (p.at_end()) return p.fail("Badly formed array");
    if (p.peek() == ',') {
      ++p.pos;
      continue;
    }
    if (p.peek() == ']') {
      ++p.pos;
      return v;
    }
    return p.fail("Badly formed array");
  }
}

Parsed json_parse_object(JsonParser& p, uint32_t depth) {
  JsonValue v;
  v.kind = JsonValue::Kind::Object;
  ++p.pos;
  p.skip_whitespace();
  if (!p.at_end() && p.peek() == '}') {
    ++p.pos;
    return v;
  }
  while (true) {
    p.skip_whitespace();
    if (p.at_end() || p.peek() != '"') return p.fail("No string key for value in object");
    auto key = json_parse_string(p);
    if (key.index() == 1) return std::get<1>(key);
    p.skip_whitespace();
    if (p.at_end() || p.peek() != ':') return p.fail("No ':' after key in object");
    ++p.pos;
    Parsed value = json_parse_value(p, depth + 1);
    if (value.index() == 1) return value;
    v.keys.push_back(std::move(std::get<0>(key)));
    v.items.push_back(std::move(std::get<0>(value)));
    p.skip_whitespace();
    if (p.at_end()) return p.fail("Badly formed object");
    if (p.peek() == ',') {
      ++p.pos;
      continue;
    }
    if (p.peek() == '}') {
      ++p.pos;
      return v;
    }
    return p.fail("Badly formed object");
  }
}

Parsed json_parse_value(JsonParser& p, uint32_t depth) {
  if (depth > kJsonMaxDepth) return p.fail("Too many nested arrays or dictionaries");
  p.skip_whitespace();
  if (p.at_end()) return p.fail("Unexpected end of file while parsing object");
  const char32_t c = p.peek();
  JsonValue v;
  switch (c) {
    case 't':
    case 'f':
    case 'n': {
      std::u32string_view literal = c == 't' ? U"true" : c == 'f' ? U"false" : U"null";
      if (auto m = json_expect_literal(p, literal)) return *m;
      v.kind = c == 'n' ? JsonValue::Kind::Null : JsonValue::Kind::Bool;
      v.b = c == 't';
      return v;
    }
    case '"': {
      auto s = json_parse_string(p);
      if (s.index() == 1) return std::get<1>(s);
      v.kind = JsonValue::Kind::String;
      v.s = std::move(std::get<0>(s));
      return v;
    }
    case '[': return json_parse_array(p, depth);
    case '{': return json_parse_object(p, depth);
    default:
      if (c == '-' || is_digit(c)) return json_parse_number(p);
      return p.fail("Invalid value");
  }
}

}  // namespace

std::optional<std::u32string> json_decode_text(std::span<const uint8_t> b) {
  const size_t n = b.size();
  enum class Enc { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE } enc = Enc::Utf8;
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    b = b.subspan(3);
  } else if (n == 2 || n == 3) {
    if (b[0] == 0) enc = Enc::Utf16BE;
    else if (b[1] == 0) enc = Enc::Utf16LE;
  } else if (n >= 4) {
    const bool z0 = b[0] == 0, z1 = b[1] == 0, z2 = b[2] == 0, z3 = b[3] == 0;
    if (!z0 && z1) {
      if (z2 && z3) enc = Enc::Utf32LE;
      else if (!z2 && z3) enc = Enc::Utf16LE;
    } else if (z0 && !z1) {
      if (z2) enc = Enc::Utf16BE;
    } else if (z0 && z1) {
      if (z2) enc = Enc::Utf32BE;
      else if (z3) enc = Enc::Utf16LE;
    }
  }
  switch (enc) {
    case Enc::Utf8: return scalars_of(ns_text_from_utf8_strict(b));
    case Enc::Utf16LE: return from_utf16(b, false);
    case Enc::Utf16BE: return from_utf16(b, true);
    case Enc::Utf32LE: return scalars_of(ns_text_from_utf32_strict(b, false));
    case Enc::Utf32BE: return scalars_of(ns_text_from_utf32_strict(b, true));
  }
  return std::nullopt;
}

std::variant<JsonValue, std::string> json_parse(std::span<const uint8_t> bytes, bool allow_fragments) {
  std::optional<std::u32string> text = json_decode_text(bytes);
  if (!text) return std::string("Unable to convert data to string around character 0.");
  JsonParser p{std::move(*text), 0};
  p.skip_whitespace();
  if (p.at_end()) return std::string("No value.");
  if (!allow_fragments && p.peek() != '[' && p.peek() != '{') {
    return std::string("JSON text did not start with array or object and option to allow fragments not set.");
  }
  Parsed top = json_parse_value(p, 0);
  if (top.index() == 1) return top;
  p.skip_whitespace();
  if (!p.at_end()) return "Garbage at end around character " + std::to_string(p.pos) + ".";
  return top;
}

std::string json_double_text(double value) {
  if (std::trunc(value) == value && std::fabs(value) < 1e15) return std::to_string(int64_t(value));
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string plain(buf, ec == std::errc{} ? end : buf);
  if (ec == std::errc{} && plain.size() < 21) return plain;
  auto [send, sec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, sec == std::errc{} ? send : buf);
  size_t e = sci.find('e');
  if (e == std::string::npos) return sci;
  std::string mantissa = sci.substr(0, e + 1);
  std::string_view exp = std::string_view(sci).substr(e + 1);
  if (!exp.empty() && exp.front() == '-') {
    mantissa += '-';
    exp.remove_prefix(1);
  } else if (!exp.empty() && exp.front() == '+') {
    exp.remove_prefix(1);
  }
  while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
  return mantissa + std::string(exp);
}

void json_write_string(std::string_view text, std::string& out) {
  out += '"';
  for (char ch : text) {
    const auto c = uint8_t(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '/': out += "\\/"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          hex_append_byte(out, c);
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace vh
