#include "runtime/libc/inet.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/text.h"

namespace vh {

namespace {

// The UTF-8 forms of the Unicode white-space characters.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    " ", "\t", "\n", "\v", "\f", "\r", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80",
    "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
    "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

std::string_view trim_white_space(std::string_view s) {
  for (bool again = true; again && !s.empty();) {
    again = false;
    for (std::string_view w : kWhiteSpace)
      if (s.starts_with(w)) {
        s.remove_prefix(w.size());
        again = true;
        break;
      }
  }
  for (bool again = true; again && !s.empty();) {
    again = false;
    for (std::string_view w : kWhiteSpace)
      if (s.ends_with(w)) {
        s.remove_suffix(w.size());
        again = true;
        break;
      }
  }
  return s;
}

int digit_value(char c, unsigned base) {
  int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
  return v < int(base) ? v : -1;
}

// Digits of one base, at least one, fitting in 32 bits.
std::optional<uint32_t> parse_digits(std::string_view s, unsigned base) {
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    int d = digit_value(c, base);
    if (d < 0) return std::nullopt;
    v = v * base + unsigned(d);
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return uint32_t(v);
}

std::optional<uint32_t> parse_part(std::string_view p) {
  if (p.size() >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p.remove_prefix(2);
    if (p.starts_with('+')) p.remove_prefix(1);
    return parse_digits(p, 16);
  }
  if (p.size() >= 2 && p[0] == '0') {
    p.remove_prefix(1);
    if (p.starts_with('+')) p.remove_prefix(1);
    return parse_digits(p, 8);
  }
  if (p.starts_with('+')) p.remove_prefix(1);
  return parse_digits(p, 10);
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    size_t dot = s.find('.');
    parts.push_back(s.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    s.remove_prefix(dot + 1);
  }
}

// A decimal number with an optional leading "+", digits only, at most max.
std::optional<uint32_t> plain_decimal(std::string_view s, uint32_t max) {
  if (s.starts_with('+')) s.remove_prefix(1);
  auto v = parse_digits(s, 10);
  if (!v || *v > max) return std::nullopt;
  return v;
}

struct InterfaceRecord {
  std::string_view name;
  uint8_t type;
  std::array<uint8_t, 6> address;
  uint8_t address_length;
  uint32_t flags;
  uint32_t mtu;
};

constexpr InterfaceRecord kInterfaces[3] = {
    {"lo0", 24, {}, 0, 0x8049, 16384},
    {"en0", 6, {0x02, 0x1a, 0x7d, 0x5c, 0x3e, 0x91}, 6, 0x8863, 1500},
    {"pdp_ip0", 255, {}, 0, 0x8863, 1500},
};

void put_u16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put_u16(b, at, v);
  put_u16(b, at + 2, v >> 16);
}

}  // namespace

std::optional<uint32_t> libc_parse_ipv4(std::string_view text) {
  std::vector<std::string_view> parts = split_dots(trim_white_space(text));
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint32_t> v;
  for (std::string_view p : parts) {
    auto n = parse_part(p);
    if (!n) return std::nullopt;
    v.push_back(*n);
  }
  switch (v.size()) {
    case 1: return v[0];
    case 2:
      if (v[0] > 255 || v[1] > 0xFFFFFF) return std::nullopt;
      return v[0] << 24 | v[1];
    case 3:
      if (v[0] > 255 || v[1] > 255 || v[2] > 0xFFFF) return std::nullopt;
      return v[0] << 24 | v[1] << 16 | v[2];
    default:
      for (uint32_t b : v)
        if (b > 255) return std::nullopt;
      return v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3];
  }
}

std::optional<uint16_t> libc_gai_service_port(std::string_view service) {
  if (auto n = plain_decimal(service, 65535)) return uint16_t(*n);
  if (service == "ftp") return 21;
  if (service == "http") return 80;
  if (service == "https") return 443;
  return std::nullopt;
}

std::optional<uint32_t> libc_gai_node_address(std::string_view node, bool passive) {
  if (node.empty()) return passive ? 0u : 0x7F000001u;
  if (node == "localhost") return 0x7F000001u;
  std::vector<std::string_view> parts = split_dots(node);
  if (parts.size() != 4) return std::nullopt;
  uint32_t address = 0;
  for (std::string_view p : parts) {
    auto n = plain_decimal(p, 255);
    if (!n) return std::nullopt;
    address = address << 8 | *n;
  }
  return address;
}

std::optional<std::vector<uint8_t>> libc_interface_info_message(uint32_t index) {
  if (index < 1 || index > 3) return std::nullopt;
  const InterfaceRecord& r = kInterfaces[index - 1];
  size_t dl_length = 8 + r.name.size() + r.address_length;
  dl_length = std::max<size_t>((dl_length + 3) / 4 * 4, 20);
  std::vector<uint8_t> b(112 + dl_length, 0);
  put_u16(b, 0, uint32_t(b.size()));
  b[2] = 5;
  b[3] = 14;
  put_u32(b, 4, 0x10);
  put_u32(b, 8, r.flags);
  put_u16(b, 12, index);
  b[16] = r.type;
  b[19] = r.address_length;
  put_u32(b, 24, r.mtu);
  b[112] = uint8_t(dl_length);
  b[113] = 18;
  put_u16(b, 114, index);
  b[116] = r.type;
  b[117] = uint8_t(r.name.size());
  b[118] = r.address_length;
  b[119] = 0;
  std::copy(r.name.begin(), r.name.end(), b.begin() + 120);
  std::copy(r.address.begin(), r.address.begin() + r.address_length, b.begin() + 120 + long(r.name.size()));
  return b;
}

uint32_t libc_interface_index(std::string_view name) {
  for (uint32_t i = 0; i < 3; i++)
    if (kInterfaces[i].name == name) return i + 1;
  return 0;
}

std::optional<std::string_view> libc_interface_name(uint32_t index) {
  if (index < 1 || index > 3) return std::nullopt;
  return kInterfaces[index - 1].name;
}

std::optional<std::array<uint8_t, 4>> libc_parse_ipv4_strict(std::string_view text) {
  std::array<uint8_t, 4> out{};
  size_t part = 0, digits = 0;
  uint32_t value = 0;
  for (size_t i = 0; i <= text.size(); i++) {
    const char c = i < text.size() ? text[i] : '.';
    if (c >= '0' && c <= '9') {
      if (digits == 1 && value == 0) return std::nullopt;  // a leading zero
      value = value * 10 + uint32_t(c - '0');
      if (value > 255) return std::nullopt;
      digits++;
      continue;
    }
    if (c != '.' || digits == 0 || part == 4) return std::nullopt;
    out[part++] = uint8_t(value);
    value = 0;
    digits = 0;
  }
  if (part != 4) return std::nullopt;
  return out;
}

std::optional<std::array<uint8_t, 16>> libc_parse_ipv6(std::string_view text) {
  std::array<uint8_t, 16> out{};
  size_t at = 0;                      // bytes written
  std::optional<size_t> gap;          // where "::" stands
  size_t i = 0;
  if (text.starts_with("::")) {
    gap = 0;
    i = 2;
    if (text.size() == 2) return out;
  } else if (text.starts_with(":")) {
    return std::nullopt;
  }
  while (i < text.size()) {
    // One group, or the IPv4 text of the last 32 bits.
    size_t end = i;
    while (end < text.size() && text[end] != ':') end++;
    std::string_view group = text.substr(i, end - i);
    if (group.find('.') != std::string_view::npos) {
      if (end != text.size() || at + 4 > 16) return std::nullopt;
      auto v4 = libc_parse_ipv4_strict(group);
      if (!v4) return std::nullopt;
      std::copy(v4->begin(), v4->end(), out.begin() + long(at));
      at += 4;
      break;
    }
    if (group.empty() || group.size() > 4 || at + 2 > 16) return std::nullopt;
    uint32_t v = 0;
    for (char c : group) {
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + uint32_t(d);
    }
    out[at++] = uint8_t(v >> 8);
    out[at++] = uint8_t(v);
    if (end == text.size()) break;
    i = end + 1;
    if (i < text.size() && text[i] == ':') {  // "::"
      if (gap) return std::nullopt;
      gap = at;
      i++;
    } else if (i == text.size()) {
      return std::nullopt;  // a trailing single ":"
    }
  }
  if (gap) {
    if (at == 16) return std::nullopt;  // "::" must stand for at least one group
    const size_t tail = at - *gap;
    std::copy_backward(out.begin() + long(*gap), out.begin() + long(at), out.end());
    std::fill(out.begin() + long(*gap), out.end() - long(tail), 0);
  } else if (at != 16) {
    return std::nullopt;
  }
  return out;
}

std::string libc_format_ipv6(const std::array<uint8_t, 16>& a) {
  uint32_t words[8];
  for (int k = 0; k < 8; k++) words[k] = uint32_t(a[2 * k]) << 8 | a[2 * k + 1];
  int best = -1, best_len = 0;
  for (int k = 0; k < 8;) {
    if (words[k] != 0) {
      k++;
      continue;
    }
    int j = k;
    while (j < 8 && words[j] == 0) j++;
    if (j - k > best_len) {
      best = k;
      best_len = j - k;
    }
    k = j;
  }
  if (best_len < 2) best = -1;
  std::string out;
  for (int k = 0; k < 8; k++) {
    if (best >= 0 && k >= best && k < best + best_len) {
      if (k == best) out += ':';
      continue;
    }
    if (k) out += ':';
    // The IPv4-compatible and IPv4-mapped forms end in the IPv4 text.
    if (k == 6 && best == 0 && (best_len == 6 || (best_len == 5 && words[5] == 0xffff))) {
      out += std::to_string(a[12]) + "." + std::to_string(a[13]) + "." + std::to_string(a[14]) + "." +
             std::to_string(a[15]);
      return out;
    }
    out += hex_digits(words[k]);
  }
  if (best >= 0 && best + best_len == 8) out += ':';
  return out;
}

}  // namespace vh
