#include "runtime/foundation/strings_table.h"

#include <unicode/uchar.h>

#include "common/text.h"

namespace vh {

namespace {

bool is_surrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

std::u32string decode_utf16(std::span<const uint8_t> b, bool little) {
  std::u32string out;
  size_t n = b.size() / 2;
  auto unit = [&](size_t i) -> uint32_t {
    return little ? (b[2 * i] | (b[2 * i + 1] << 8)) : ((b[2 * i] << 8) | b[2 * i + 1]);
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
      uint32_t lo = unit(i + 1);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        out += static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        ++i;
        continue;
      }
    }
    out += is_surrogate(u) ? U'\uFFFD' : static_cast<char32_t>(u);
  }
  return out;
}

bool is_white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_unquoted(char32_t c) {
  if (c == '_' || c == '.' || c == '-' || c == '$' || c == '/' || c == ':') return true;
  if (c > 0x10FFFF) return false;
  auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  int8_t t = u_charType(cp);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

char32_t at(const std::u32string& s, size_t i) { return i < s.size() ? s[i] : 0; }

// The value of four characters read as hexadecimal (an optional leading "+"), or nothing.
std::optional<uint32_t> hex4(const std::u32string& s, size_t start, size_t end) {
  size_t i = start;
  if (i < end && s[i] == '+') ++i;
  if (i == end) return std::nullopt;
  uint32_t v = 0;
  for (; i < end; ++i) {
    char32_t c = s[i];
    int d = c >= '0' && c <= '9' ? int(c - '0') : c >= 'a' && c <= 'f' ? int(c - 'a' + 10)
            : c >= 'A' && c <= 'F' ? int(c - 'A' + 10) : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

// A \u or \U escape whose four characters start at pos: the value and the position behind them.
std::optional<uint32_t> read_unicode_escape(const std::u32string& s, size_t& pos) {
  size_t end = std::min(pos + 4, s.size());
  std::optional<uint32_t> v = hex4(s, pos, end);
  pos = end;
  return v;
}

std::string read_quoted(const std::u32string& s, size_t& pos) {
  std::string out;
  ++pos;  // the opening quote
  while (pos < s.size()) {
    char32_t c = s[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\' || pos + 1 >= s.size()) {
      utf8_append(out, c);
      ++pos;
      continue;
    }
    char32_t e = s[pos + 1];
    pos += 2;
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u':
      case 'U': {
        std::optional<uint32_t> v = read_unicode_escape(s, pos);
        if (!v || *v > 0x10FFFF) break;
        if (*v >= 0xD800 && *v <= 0xDBFF && at(s, pos) == '\\' && (at(s, pos + 1) == 'u' || at(s, pos + 1) == 'U')) {
          // A high surrogate escape followed at once by a low surrogate escape is one character.
          size_t p = pos + 2;
          std::optional<uint32_t> lo = read_unicode_escape(s, p);
          if (lo && *lo >= 0xDC00 && *lo <= 0xDFFF) {
            utf8_append(out, static_cast<char32_t>(0x10000 + ((*v - 0xD800) << 10) + (*lo - 0xDC00)));
            pos = p;
          }
          break;
        }
        if (!is_surrogate(*v)) utf8_append(out, static_cast<char32_t>(*v));
        break;
      }
      default: utf8_append(out, e); break;
    }
  }
  return out;  // no closing quote: the rest of the text
}

}  // namespace

void ns_strings_skip_space(const std::u32string& s, size_t& pos) {
  for (;;) {
    if (pos >= s.size()) return;
    char32_t c = s[pos];
    if (is_white(c)) {
      ++pos;
    } else if (c == '/' && at(s, pos + 1) == '/') {
      size_t lf = s.find(U'\n', pos + 2);
      pos = lf == std::u32string::npos ? s.size() : lf;
    } else if (c == '/' && at(s, pos + 1) == '*') {
      size_t close = s.find(U"*/", pos + 2);
      pos = close == std::u32string::npos ? s.size() : close + 2;
    } else {
      return;
    }
  }
}

std::optional<std::string> ns_strings_read_token(const std::u32string& s, size_t& pos) {
  if (pos >= s.size()) return std::nullopt;
  if (s[pos] == '"') return read_quoted(s, pos);
  std::string out;
  size_t p = pos;
  while (p < s.size() && is_unquoted(s[p])) utf8_append(out, s[p++]);
  if (p == pos) return std::nullopt;
  pos = p;
  return out;
}

StringsTable ns_strings_table_from_bytes(std::span<const uint8_t> bytes) {
  PlistResult plist = plist_parse(bytes);
  if (plist.ok() && plist.value.as_dict()) return *plist.value.as_dict();

  std::u32string text;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    text = decode_utf16(bytes.subspan(2), true);
  } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    text = decode_utf16(bytes.subspan(2), false);
  } else {
    // A UTF-8 byte-order mark is not text: dropped, so that it does not stand where a key starts.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    std::string_view utf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<uint32_t> scalars = utf8_decode(utf8);
    text.assign(scalars.begin(), scalars.end());
  }

  StringsTable table;
  size_t pos = 0;
  for (;;) {
    ns_strings_skip_space(text, pos);
    std::optional<std::string> key = ns_strings_read_token(text, pos);
    if (!key) break;
    ns_strings_skip_space(text, pos);
    std::string value;
    if (at(text, pos) == '=' && pos < text.size()) {
      ++pos;
      ns_strings_skip_space(text, pos);
      value = ns_strings_read_token(text, pos).value_or(std::string());
    } else {
      value = *key;
    }
    ns_strings_skip_space(text, pos);
    if (pos < text.size() && text[pos] == ';') ++pos;
    table.set(std::move(*key), PlistValue(std::move(value)));
  }
  return table;
}

}  // namespace vh
