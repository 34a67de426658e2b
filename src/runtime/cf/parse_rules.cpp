// The CF text rules that read app-given text, kept free of guest memory so unit tests and the
// fuzz target call them directly: UUID text, host literals, percent escapes, version numbers.
#include "common/text.h"
#include "runtime/cf/parse_rules.h"

#include <algorithm>
#include <cctype>

#include "runtime/foundation/string_text.h"

namespace vh {

std::array<uint8_t, 16> cf_uuid_bytes_from_text(std::string_view utf8) {
  std::string digits;
  size_t points = 0;
  for (size_t i = 0; i < utf8.size() && points < 100 && digits.size() < 32; i++) {
    unsigned char c = uint8_t(utf8[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: part of the code point before
    points++;
    if (std::isxdigit(c) && c < 0x80) digits += char(c);
  }
  digits.resize(32, '0');
  std::array<uint8_t, 16> out{};
  auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 0; i < 16; i++) out[i] = uint8_t(value(digits[2 * i]) * 16 + value(digits[2 * i + 1]));
  return out;
}

std::optional<std::array<uint8_t, 4>> cf_host_literal_address(std::string_view name) {
  if (name == "localhost") return std::array<uint8_t, 4>{127, 0, 0, 1};
  std::array<uint8_t, 4> out{};
  size_t part = 0, at = 0;
  for (;;) {
    size_t end = name.find('.', at);
    std::string_view piece = name.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (part >= 4) return std::nullopt;
    if (!piece.empty() && piece[0] == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    uint32_t v = 0;
    for (char c : piece) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + uint32_t(c - '0');
      if (v > 255) return std::nullopt;
    }
    out[part++] = uint8_t(v);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  if (part != 4) return std::nullopt;
  return out;
}

std::optional<std::string> cf_replace_percent_escapes(std::string_view text, std::u32string_view keep) {
  std::string out;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    char a = text[i + 1], b = text[i + 2];
    int value;
    if (a == '+' && digit(b) >= 0) value = digit(b);
    else if (digit(a) >= 0 && digit(b) >= 0) value = digit(a) * 16 + digit(b);
    else return std::nullopt;
    if (keep.find(char32_t(value)) != std::u32string_view::npos) out.append(text.substr(i, 3));
    else out += char(value);
    i += 2;
  }
  if (!utf8_is_valid(out)) return std::nullopt;
  return out;
}

uint32_t cf_bundle_version_number(std::string_view version) {
  uint32_t parts[3] = {0, 0, 0};
  size_t at = 0;
  for (int p = 0; p < 3 && at <= version.size(); p++) {
    size_t end = version.find('.', at);
    std::string_view piece = version.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    while (!piece.empty() && std::isspace(uint8_t(piece.front()))) piece.remove_prefix(1);
    while (!piece.empty() && std::isspace(uint8_t(piece.back()))) piece.remove_suffix(1);
    if (!piece.empty() && piece[0] == '+') piece.remove_prefix(1);
    bool ok = !piece.empty();
    uint64_t v = 0;
    for (char c : piece) {
      if (c < '0' || c > '9' || v > 0xFFFFFFFFull) {
        ok = false;
        break;
      }
      v = v * 10 + uint64_t(c - '0');
    }
    if (v > 0xFFFFFFFFull) ok = false;
    parts[p] = ok ? uint32_t(v) : 0;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  uint32_t major = std::min(parts[0], 99u), minor = std::min(parts[1], 9u), patch = std::min(parts[2], 9u);
  return (major / 10) << 28 | (major % 10) << 24 | minor << 20 | patch << 16 | 0x8000;
}

}  // namespace vh
