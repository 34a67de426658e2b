#include "runtime/foundation/string_text.h"

#include "common/text.h"

namespace vh {

uint32_t ns_utf16_length(std::string_view utf8) {
  uint32_t n = 0;
  for (unsigned char c : utf8) {
    if (c < 0x80 || (c >= 0xC0 && c < 0xF0)) n += 1;
    else if (c >= 0xF0) n += 2;
  }
  return n;
}

std::u16string ns_utf16_units(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    uint32_t cp;
    size_t n;
    if (c < 0x80) cp = c, n = 1;
    else if (c < 0xE0) cp = c & 0x1F, n = 2;
    else if (c < 0xF0) cp = c & 0x0F, n = 3;
    else cp = c & 0x07, n = 4;
    for (size_t k = 1; k < n && i + k < s.size(); k++) cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string ns_text_from_units(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); i++) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      i++;
    }
    utf8_append(out, c);  // a lone surrogate is no scalar value: U+FFFD
  }
  return out;
}

std::string ns_text_from_utf8_or_latin1(std::string_view bytes) {
  if (utf8_is_valid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) utf8_append(out, c);
  return out;
}

uint32_t ns_string_hash(std::string_view utf8) {
  uint32_t h = ns_utf16_length(utf8);
  for (char16_t u : ns_utf16_units(utf8)) h = h * 257u + u;
  return h + (h << (h & 7));
}

std::u16string ns_string_pad_units(std::u16string_view s, std::u16string_view pad, uint32_t n, uint32_t i) {
  if (s.size() >= n || pad.empty()) return std::u16string(s.substr(0, n));
  std::u16string out(s);
  out.reserve(n);
  for (size_t k = i % pad.size(); out.size() < n; k = (k + 1) % pad.size()) out.push_back(pad[k]);
  return out;
}

std::vector<std::string> ns_text_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      if (start < text.size() || lines.empty()) lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, feed - start));
    start = feed + 1;
  }
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

}  // namespace vh
