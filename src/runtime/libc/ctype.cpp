#include "runtime/libc/ctype.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/state.h"
#include "common/text.h"

namespace vh {

uint32_t libc_ctype_class_bits(uint32_t c) {
  if (c > 127) return 0;
  const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
  const bool hex_letter = (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  const bool graph = c >= 33 && c <= 126;
  uint32_t bits = 0;
  if (upper || lower) bits |= kCtypeAlpha;
  if (c < 32 || c == 127) bits |= kCtypeControl;
  if (digit) bits |= kCtypeDigit | (c - '0');
  if (graph) bits |= kCtypeGraph;
  if (lower) bits |= kCtypeLower;
  if (graph && !upper && !lower && !digit) bits |= kCtypePunct;
  if ((c >= 9 && c <= 13) || c == 32) bits |= kCtypeSpace;
  if (upper) bits |= kCtypeUpper;
  if (digit || hex_letter) bits |= kCtypeHex;
  if (hex_letter) bits |= (c | 0x20) - 'a' + 10;
  if (c == 9 || c == 32) bits |= kCtypeBlank;
  if (c >= 32 && c <= 126) bits |= kCtypePrint;
  return bits;
}

namespace {

uint32_t to_lower(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
uint32_t to_upper(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace

GuestAddr libc_default_rune_locale(Environment& env) {
  LibcState& st = env_libc(env);
  if (st.rune_locale) return st.rune_locale;
  GuestAddr at = mem_static_alloc_read_only(env, 0x3000);
  const GuestMemory& m = env_system_memory(env);
  m.fill(at, 0, 0x3000);
  m.write_bytes(at, std::string_view("RuneMagA"));
  m.write_bytes(at + 8, std::string_view("NONE"));
  for (uint32_t i = 0; i < 256; i++) {
    m.write_u32(at + 52 + 4 * i, libc_ctype_class_bits(i));
    m.write_u32(at + 1076 + 4 * i, to_lower(i));
    m.write_u32(at + 2100 + 4 * i, to_upper(i));
  }
  return st.rune_locale = at;
}

namespace {

uint32_t libc_maskrune(Environment&, uint32_t c, uint32_t mask) { return libc_ctype_class_bits(c) & mask; }
uint32_t libc_tolower(Environment&, uint32_t c) { return to_lower(c); }
uint32_t libc_toupper(Environment&, uint32_t c) { return to_upper(c); }

template <uint32_t Mask>
int32_t is_class(Environment&, uint32_t c) { return (libc_ctype_class_bits(c) & Mask) ? 1 : 0; }

// ---- locale

GuestAddr c_locale_name(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.locale_name) {
    st.locale_name = mem_static_alloc(env, 2);
    env_memory(env).write_cstr(st.locale_name, "C");
  }
  return st.locale_name;
}

GuestAddr libc_setlocale(Environment& env, int32_t, GuestAddr name) {
  if (name == 0) return c_locale_name(env);
  std::string_view n = env_memory(env).cstr_bytes(name);
  return (n.empty() || n == "C" || n == "POSIX") ? c_locale_name(env) : 0;
}

GuestAddr libc_localeconv(Environment& env) {
  LibcState& st = env_libc(env);
  if (st.lconv) return st.lconv;
  const GuestMemory& m = env_memory(env);
  GuestAddr strings = mem_static_alloc(env, 4);
  m.write_cstr(strings, ".");
  m.write_u8(strings + 2, 0);
  GuestAddr record = mem_static_alloc(env, 56);
  for (GuestAddr i = 0; i < 10; i++) m.write_u32(record + 4 * i, i == 0 ? strings : strings + 2);
  m.fill(record + 40, 127, 14);
  m.fill(record + 54, 0, 2);
  return st.lconv = record;
}

// ---- wide strings: signed 32-bit units

std::vector<int32_t> read_units(const GuestMemory& m, GuestAddr s, uint64_t limit = UINT64_MAX) {
  std::vector<int32_t> units;
  for (uint64_t i = 0; i < limit; i++) {
    int32_t u = int32_t(m.read_u32(s + GuestAddr(4 * i)));
    if (u == 0) break;
    units.push_back(u);
  }
  return units;
}

uint32_t libc_wcslen(Environment& env, GuestAddr s) {
  uint32_t n = 0;
  while (env_memory(env).read_u32(s + 4 * n) != 0) n++;
  return n;
}

// Compares at most n units, stopping after a pair of equal 0 units when stop_at_zero.
int32_t compare_units(const GuestMemory& m, GuestAddr a, GuestAddr b, uint64_t n, bool stop_at_zero) {
  for (uint64_t i = 0; i < n; i++) {
    int32_t x = int32_t(m.read_u32(a + GuestAddr(4 * i))), y = int32_t(m.read_u32(b + GuestAddr(4 * i)));
    if (x != y) return x < y ? -1 : 1;
    if (stop_at_zero && x == 0) return 0;
  }
  return 0;
}
int32_t libc_wcscmp(Environment& env, GuestAddr a, GuestAddr b) { return compare_units(env_memory(env), a, b, UINT64_MAX, true); }
int32_t libc_wcsncmp(Environment& env, GuestAddr a, GuestAddr b, GuestSize n) { return compare_units(env_memory(env), a, b, n, true); }
int32_t libc_wmemcmp(Environment& env, GuestAddr a, GuestAddr b, GuestSize n) { return compare_units(env_memory(env), a, b, n, false); }

GuestAddr libc_wcscpy(Environment& env, GuestAddr dst, GuestAddr src) {
  const GuestMemory& m = env_memory(env);
  for (GuestAddr i = 0;; i += 4) {
    uint32_t u = m.read_u32(src + i);
    m.write_u32(dst + i, u);
    if (u == 0) return dst;
  }
}

GuestAddr libc_wcsncpy(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n) {
  const GuestMemory& m = env_memory(env);
  bool ended = false;
  for (GuestSize i = 0; i < n; i++) {
    uint32_t u = ended ? 0 : m.read_u32(src + 4 * i);
    m.write_u32(dst + 4 * i, u);
    ended = ended || u == 0;
  }
  return dst;
}

constexpr uint64_t kWideReadLimit = (uint64_t(1) << 24) + 1;

GuestAddr libc_wcschr(Environment& env, GuestAddr s, int32_t unit) {
  std::vector<int32_t> units = read_units(env_memory(env), s, kWideReadLimit);
  if (unit == 0) return s + GuestAddr(4 * units.size());
  auto it = std::find(units.begin(), units.end(), unit);
  return it == units.end() ? 0 : s + GuestAddr(4 * (it - units.begin()));
}

GuestAddr libc_wcsstr(Environment& env, GuestAddr haystack, GuestAddr needle) {
  std::vector<int32_t> h = read_units(env_memory(env), haystack, kWideReadLimit);
  std::vector<int32_t> n = read_units(env_memory(env), needle, kWideReadLimit);
  if (n.empty()) return haystack;
  auto it = std::search(h.begin(), h.end(), n.begin(), n.end());
  return it == h.end() ? 0 : haystack + GuestAddr(4 * (it - h.begin()));
}

uint32_t libc_mbstowcs(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n) {
  const GuestMemory& m = env_memory(env);
  std::vector<uint32_t> chars = utf8_decode(m.cstr_bytes(src));
  if (dst == 0) return uint32_t(chars.size());
  GuestSize count = GuestSize(std::min<uint64_t>(n, chars.size()));
  for (GuestSize i = 0; i < count; i++) m.write_u32(dst + 4 * i, chars[i]);
  if (count < n) m.write_u32(dst + 4 * count, 0);
  return count;
}

uint32_t libc_wcstombs(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n) {
  const GuestMemory& m = env_memory(env);
  std::string bytes;
  for (GuestAddr at = src;; at += 4) {
    uint32_t u = m.read_u32(at);
    if (u == 0) break;
    utf8_append(bytes, u);
  }
  if (dst == 0) return uint32_t(bytes.size());
  size_t len = utf8_cut(bytes, n);
  m.write_bytes(dst, std::string_view(bytes).substr(0, len));
  if (len < n) m.write_u8(dst + GuestAddr(len), 0);
  return uint32_t(len);
}

constexpr HostFunctionEntry kCtype[] = {
    {"___maskrune", host_fn<&libc_maskrune>, HostCallKind::leaf},
    {"___tolower", host_fn<&libc_tolower>, HostCallKind::leaf},
    {"_tolower", host_fn<&libc_tolower>, HostCallKind::leaf},
    {"___toupper", host_fn<&libc_toupper>, HostCallKind::leaf},
    {"_toupper", host_fn<&libc_toupper>, HostCallKind::leaf},
    {"_isalpha", host_fn<&is_class<kCtypeAlpha>>, HostCallKind::leaf},
    {"_isdigit", host_fn<&is_class<kCtypeDigit>>, HostCallKind::leaf},
    {"_isspace", host_fn<&is_class<kCtypeSpace>>, HostCallKind::leaf},
    {"_isupper", host_fn<&is_class<kCtypeUpper>>, HostCallKind::leaf},
    {"_islower", host_fn<&is_class<kCtypeLower>>, HostCallKind::leaf},
    {"_isxdigit", host_fn<&is_class<kCtypeHex>>, HostCallKind::leaf},
    {"_isalnum", host_fn<&is_class<kCtypeAlpha | kCtypeDigit>>, HostCallKind::leaf},
    {"_ispunct", host_fn<&is_class<kCtypePunct>>, HostCallKind::leaf},
    {"_isprint", host_fn<&is_class<kCtypePrint>>, HostCallKind::leaf},
    {"_setlocale", host_fn<&libc_setlocale>, HostCallKind::leaf},
    {"_localeconv", host_fn<&libc_localeconv>, HostCallKind::leaf},
    {"_wcslen", host_fn<&libc_wcslen>, HostCallKind::leaf},
    {"_wcscmp", host_fn<&libc_wcscmp>, HostCallKind::leaf},
    {"_wcsncmp", host_fn<&libc_wcsncmp>, HostCallKind::leaf},
    {"_wmemcmp", host_fn<&libc_wmemcmp>, HostCallKind::leaf},
    {"_wcscpy", host_fn<&libc_wcscpy>, HostCallKind::leaf},
    {"_wcsncpy", host_fn<&libc_wcsncpy>, HostCallKind::leaf},
    {"_wcschr", host_fn<&libc_wcschr>, HostCallKind::leaf},
    {"_wcsstr", host_fn<&libc_wcsstr>, HostCallKind::leaf},
    {"_mbstowcs", host_fn<&libc_mbstowcs>, HostCallKind::leaf},
    {"_wcstombs", host_fn<&libc_wcstombs>, HostCallKind::leaf},
};

constexpr DataSymbolEntry kCtypeData[] = {
    {"__DefaultRuneLocale", &libc_default_rune_locale},
};

}  // namespace

std::span<const HostFunctionEntry> libc_ctype_functions() { return kCtype; }
std::span<const DataSymbolEntry> libc_ctype_data_symbols() { return kCtypeData; }

}  // namespace vh
