// The text rules of the GNU iostreams that need no guest memory: integer text, padding and the
// token readers of the extractors over any byte source.
#include <charconv>
#include <cctype>
#include <cstdlib>

#include "common/text.h"
#include "runtime/cxx/stream.h"

namespace vh {

std::string cxx_format_integer(uint32_t flags, int64_t value, uint64_t unsigned_form, bool is_signed) {
  bool upper = flags & kFmtUppercase;
  if (flags & kFmtHex) {
    std::string d = hex_digits(unsigned_form, upper);
    return (flags & kFmtShowbase) && unsigned_form ? (upper ? "0X" : "0x") + d : d;
  }
  if (flags & kFmtOct) {
    char buf[24];
    std::string d(buf, std::to_chars(buf, buf + sizeof buf, unsigned_form, 8).ptr);
    return (flags & kFmtShowbase) && unsigned_form ? "0" + d : d;
  }
  if (is_signed && value < 0) return "-" + std::to_string(uint64_t(0) - uint64_t(value));
  uint64_t magnitude = is_signed ? uint64_t(value) : unsigned_form;
  return ((flags & kFmtShowpos) ? "+" : "") + std::to_string(magnitude);
}

std::string cxx_pad_text(std::string text, int32_t width, uint32_t flags, char fill) {
  if (width > 0 && size_t(width) > text.size()) {
    std::string pad(size_t(width) - text.size(), fill);
    text = (flags & kFmtLeft) ? text + pad : pad + text;
  }
  return text;
}

bool cxx_is_stream_space(uint8_t c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D; }

namespace {

// Drops leading white space when asked; the first byte of the token, or none at end of input.
std::optional<uint8_t> first_byte(CxxByteSource& src, bool skipws) {
  std::optional<uint8_t> b = src.next();
  while (skipws && b && cxx_is_stream_space(*b)) b = src.next();
  return b;
}

}  // namespace

CxxIntToken cxx_read_integer(CxxByteSource& src, bool skipws, int kind) {
  CxxIntToken t;
  std::string token;
  for (std::optional<uint8_t> b = first_byte(src, skipws);; b = src.next()) {
    if (!b) {
      t.bits |= kIosEof;
      break;
    }
    if (((*b == '+' || *b == '-') && token.empty()) || (*b >= '0' && *b <= '9')) {
      token.push_back(char(*b));
      continue;
    }
    src.unget();
    break;
  }
  if (token.empty()) {
    t.bits |= kIosFail;
    return t;
  }
  std::string_view digits = token;
  bool negative = false;
  if (digits[0] == '+' || digits[0] == '-') {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
    t.bits |= kIosFail;
    return t;
  }
  uint64_t limit = kind == 0 ? (negative ? 0x80000000ull : 0x7FFFFFFFull)
                   : kind == 1 ? 0xFFFFFFFFull
                               : (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull);
  if (magnitude > limit) {
    t.bits |= kIosFail;
    return t;
  }
  t.value = negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
  return t;
}

CxxFloatToken cxx_read_float(CxxByteSource& src, bool skipws, bool is_float) {
  CxxFloatToken t;
  std::string token;
  bool point = false, exponent = false, digit = false;
  for (std::optional<uint8_t> b = first_byte(src, skipws);; b = src.next()) {
    if (!b) {
      t.bits |= kIosEof;
      break;
    }
    char c = char(*b);
    bool take = false;
    if (c >= '0' && c <= '9') {
      take = digit = true;
    } else if (c == '.' && !point && !exponent) {
      take = point = true;
    } else if ((c == 'e' || c == 'E') && !exponent && digit) {
      take = exponent = true;
    } else if ((c == '+' || c == '-') && (token.empty() || token.back() == 'e' || token.back() == 'E')) {
      take = true;
    }
    if (!take) {
      src.unget();
      break;
    }
    token.push_back(c);
  }
  if (token.empty()) {
    t.bits |= kIosFail;
    return t;
  }
  // [sign] digits [. digits] [e [sign] digits], a digit on one side of the point at least.
  size_t i = 0;
  if (token[i] == '+' || token[i] == '-') i++;
  size_t mantissa_digits = 0;
  while (i < token.size() && std::isdigit(uint8_t(token[i]))) i++, mantissa_digits++;
  if (i < token.size() && token[i] == '.') {
    i++;
    while (i < token.size() && std::isdigit(uint8_t(token[i]))) i++, mantissa_digits++;
  }
  bool ok = mantissa_digits > 0;
  if (ok && i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    i++;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) i++;
    size_t exp_digits = 0;
    while (i < token.size() && std::isdigit(uint8_t(token[i]))) i++, exp_digits++;
    ok = exp_digits > 0;
  }
  if (!ok || i != token.size()) {
    t.bits |= kIosFail;
    return t;
  }
  // The host's strtod and strtof round to nearest, give infinities beyond the range and zero
  // (or a subnormal) below it; the token's grammar has been checked above.
  if (is_float)
    t.value = double(std::strtof(token.c_str(), nullptr));
  else
    t.value = std::strtod(token.c_str(), nullptr);
  return t;
}

CxxLineToken cxx_read_line(CxxByteSource& src, uint8_t delim, uint64_t limit) {
  CxxLineToken t;
  while (t.stored.size() < limit) {
    std::optional<uint8_t> b = src.next();
    if (!b) {
      t.end = CxxLineToken::End::eof;
      return t;
    }
    t.taken++;
    if (*b == delim) {
      t.end = CxxLineToken::End::delimiter;
      return t;
    }
    t.stored.push_back(char(*b));
  }
  t.end = CxxLineToken::End::full;
  return t;
}

CxxWordToken cxx_read_word(CxxByteSource& src, bool skipws, uint64_t limit) {
  CxxWordToken t;
  while (t.bytes.size() < limit) {
    std::optional<uint8_t> b = src.next();
    if (!b) {
      t.bits |= kIosEof;
      break;
    }
    if (cxx_is_stream_space(*b)) {
      if (skipws && t.bytes.empty()) continue;
      src.unget();
      break;
    }
    t.bytes.push_back(char(*b));
  }
  if (t.bytes.empty()) t.bits |= kIosFail;
  return t;
}

}  // namespace vh
