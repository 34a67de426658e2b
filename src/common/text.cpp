#include "common/text.h"

#include <algorithm>
#include <charconv>

namespace vh {

void utf8_append(std::string& out, uint32_t cp, std::string_view invalid) {
  if (!utf8_is_scalar(cp)) {
    out += invalid;
  } else if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

namespace {

// The length of the valid UTF-8 sequence at s[i], or 0 when none starts there; *cp gets its value
// and *skip the bytes to step over: the sequence, or the maximal invalid subsequence (the longest
// start of a well-formed sequence, at least one byte) that one U+FFFD replaces.
size_t utf8_sequence(std::string_view s, size_t i, uint32_t* cp, size_t* skip) {
  auto b = [&](size_t k) { return uint8_t(s[i + k]); };
  uint8_t c = b(0);
  *skip = 1;
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  size_t len;
  uint32_t v;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) len = 2, v = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, v = c & 0x0F, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, v = c & 0x07, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  for (size_t k = 1; k < len; k++) {
    if (i + k >= s.size()) return 0;
    uint8_t x = b(k);
    if (k == 1 ? (x < low || x > high) : (x & 0xC0) != 0x80) return 0;
    v = (v << 6) | (x & 0x3F);
    *skip = k + 1;
  }
  *cp = v;
  return len;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp;
    size_t skip;
    if (utf8_sequence(bytes, i, &cp, &skip) == 0) out += "\xEF\xBF\xBD";
    else out.append(bytes.substr(i, skip));
    i += skip;
  }
  return out;
}

uint32_t utf8_next(std::string_view s, size_t& i) {
  uint32_t cp;
  size_t skip;
  if (utf8_sequence(s, i, &cp, &skip) == 0) cp = 0xFFFD;
  i += skip;
  return cp;
}

bool utf8_next_valid(std::string_view s, size_t& i, uint32_t& cp) {
  uint32_t v;
  size_t skip;
  size_t len = utf8_sequence(s, i, &v, &skip);
  if (len == 0) return false;
  cp = v;
  i += len;
  return true;
}

bool utf8_is_valid(std::string_view s) {
  uint32_t cp;
  for (size_t i = 0; i < s.size();)
    if (!utf8_next_valid(s, i, cp)) return false;
  return true;
}

std::vector<uint32_t> utf8_decode(std::string_view bytes) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < bytes.size();) out.push_back(utf8_next(bytes, i));
  return out;
}

size_t utf8_cut(std::string_view utf8, size_t n) {
  size_t len = std::min(n, utf8.size());
  while (len > 0 && len < utf8.size() && (uint8_t(utf8[len]) & 0xC0) == 0x80) len--;
  return len;
}

std::string hex_text(uint64_t value, unsigned digits) {
  std::string d = hex_digits(value);
  std::string out = "0x";
  if (digits > d.size()) out.append(digits - d.size(), '0');
  return out + d;
}

std::string hex_digits(uint64_t value, bool upper) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string out(buf, r.ptr);
  if (upper)
    for (char& c : out)
      if (c >= 'a') c = char(c - 'a' + 'A');
  return out;
}

void hex_append_byte(std::string& out, uint8_t byte, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

}  // namespace vh
