/*
 * Converts between code points and UTF-8 and formats hexadecimal numbers. Both decoders step
 * through their input with utf8_sequence and replace what it rejects with U+FFFD, so they agree on
 * what is valid.
 */
#include "runtime/libc/text.h"

#include <charconv>

namespace vh {

void libc_utf8_append(std::string& out, uint32_t cp, std::string_view invalid) {
  if (!libc_is_scalar(cp)) {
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

// The length of the valid UTF-8 sequence at s[i], or 0 when none starts there; *cp gets its value.
size_t utf8_sequence(std::string_view s, size_t i, uint32_t* cp) {
  auto b = [&](size_t k) { return uint8_t(s[i + k]); };
  uint8_t c = b(0);
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  size_t len;
  // min is the smallest value that needs this length; a smaller result is an overlong form, such
  // as E0 80 80.
  uint32_t v, min;
  // C0 and C1 could only start overlong forms, and bytes above F4 only values beyond U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) len = 2, v = c & 0x1F, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, v = c & 0x0F, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, v = c & 0x07, min = 0x10000;
  else return 0;
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; k++) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    v = (v << 6) | (b(k) & 0x3F);
  }
  if (v < min || !libc_is_scalar(v)) return 0;
  *cp = v;
  return len;
}

}  // namespace

std::string libc_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp;
    size_t len = utf8_sequence(bytes, i, &cp);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a valid character after a broken sequence survives: E2 82 41
      // gives two replacements and "A".
      i++;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::vector<uint32_t> libc_utf8_decode(std::string_view bytes) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp;
    size_t len = utf8_sequence(bytes, i, &cp);
    out.push_back(len ? cp : 0xFFFD);
    i += len ? len : 1;
  }
  return out;
}

std::string libc_hex(uint64_t value) {
  char buf[24] = "0x";
  auto r = std::to_chars(buf + 2, buf + sizeof buf, value, 16);
  // to_chars writes no NUL, so the end comes from r.ptr; "0x" and at most 16 digits fit in the
  // buffer.
  return std::string(buf, r.ptr);
}

}  // namespace vh
