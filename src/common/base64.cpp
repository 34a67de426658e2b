#include "common/base64.h"

namespace vh {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int value_of(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool is_white_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string base64_encode(std::span<const uint8_t> bytes, uint32_t options) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t k = 0;
  for (; k + 3 <= bytes.size(); k += 3) {
    const uint32_t v = uint32_t(bytes[k]) << 16 | uint32_t(bytes[k + 1]) << 8 | bytes[k + 2];
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += kAlphabet[(v >> 6) & 63];
    text += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - k;
  if (rest) {
    const uint32_t v = uint32_t(bytes[k]) << 16 | (rest == 2 ? uint32_t(bytes[k + 1]) << 8 : 0);
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    text += '=';
  }
  if (!(options & 3)) return text;
  const size_t line = options & 1 ? 64 : 76;
  if (text.size() <= line) return text;
  const bool cr = options & 16, lf = options & 32;
  const char* separator = cr && !lf ? "\r" : lf && !cr ? "\n" : "\r\n";
  std::string out;
  out.reserve(text.size() + text.size() / line * 2);
  for (size_t at = 0; at < text.size(); at += line) {
    if (at) out += separator;
    out.append(text, at, line);
  }
  return out;
}

std::optional<std::vector<uint8_t>> base64_decode(std::span<const uint8_t> text, Base64Skip skip,
                                                  bool padding_required) {
  std::vector<uint8_t> values;
  values.reserve(text.size());
  size_t pads = 0;
  for (uint8_t c : text) {
    const int v = value_of(c);
    if (v >= 0) {
      if (pads) return std::nullopt;  // data after padding
      values.push_back(uint8_t(v));
    } else if (c == '=') {
      ++pads;
    } else if (skip == Base64Skip::nothing || (skip == Base64Skip::white_space && !is_white_space(c))) {
      return std::nullopt;
    }
  }
  // A lone digit in the last group makes no byte.
  if (pads > 2 || values.size() % 4 == 1) return std::nullopt;
  if ((pads || padding_required) && (values.size() + pads) % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(values.size() / 4 * 3 + 2);
  size_t k = 0;
  for (; k + 4 <= values.size(); k += 4) {
    const uint32_t v = uint32_t(values[k]) << 18 | uint32_t(values[k + 1]) << 12 | uint32_t(values[k + 2]) << 6 |
                       values[k + 3];
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
  }
  const size_t rest = values.size() - k;
  if (rest >= 2) {
    uint32_t v = uint32_t(values[k]) << 18 | uint32_t(values[k + 1]) << 12;
    if (rest == 3) v |= uint32_t(values[k + 2]) << 6;
    out.push_back(uint8_t(v >> 16));
    if (rest == 3) out.push_back(uint8_t(v >> 8));
  }
  return out;
}

}  // namespace vh
