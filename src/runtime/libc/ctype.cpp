/*
 * Serves the guest's character classes, case mapping, C locale, wide strings and UTF-8
 * conversions, reading and writing guest memory through GuestMemory. Classification comes from one
 * ASCII function, libc_ctype_class_bits, which feeds the predicates, the width functions and the
 * rune table that guest code can read directly. Guest blocks that outlive a call (rune table,
 * locale name, lconv record, shared conversion state) are made on first use, and their addresses
 * are kept in LibcState so that later calls return the same ones. Two tables at the end bind guest
 * symbol names to these functions.
 */
#include "runtime/libc/ctype.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/state.h"
#include "common/text.h"

namespace vh {

// Builds one word per character: class flags, plus the value of a hexadecimal digit in the low
// byte. For 'A' (65) it sets the alpha, graph, upper, hex and print flags and the value 10. The
// flags have to stay clear of the low byte, because libc_digittoint reads the value back with &
// 0xFF.
uint32_t libc_ctype_class_bits(uint32_t c) {
  // Covers bytes 128 to 255 and also negative arguments, since EOF (-1) arrives here as 0xFFFFFFFF
  // and so belongs to no class.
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
  // Punctuation is what remains of the graphic characters once letters and digits are taken out;
  // the space is left out because graph starts at 33.
  if (graph && !upper && !lower && !digit) bits |= kCtypePunct;
  if ((c >= 9 && c <= 13) || c == 32) bits |= kCtypeSpace;
  if (upper) bits |= kCtypeUpper;
  if (digit || hex_letter) bits |= kCtypeHex;
  // Setting bit 0x20 folds both cases together: 'F' (70) becomes 102, and 102 - 97 + 10 gives 15,
  // the same as for 'f'.
  if (hex_letter) bits |= (c | 0x20) - 'a' + 10;
  if (c == 9 || c == 32) bits |= kCtypeBlank;
  if (c >= 32 && c <= 126) bits |= kCtypePrint;
  return bits;
}

namespace {

uint32_t to_lower(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
uint32_t to_upper(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace

// Builds the rune table on the first call and returns its guest address. The three tables of 256
// words follow each other: classes at 52, lower case at 52 + 1024 = 1076, upper case at 2100,
// ending at 3124. The rest of the 0x3000 bytes stays zero.
GuestAddr libc_default_rune_locale(Environment& env) {
  LibcState& st = env_libc(env);
  if (st.rune_locale) return st.rune_locale;
  GuestAddr at = mem_static_alloc_read_only(env, 0x3000);
  // The block is allocated read-only for the guest, so it is filled through env_system_memory and
  // not through the env_memory view used for ordinary guest data.
  const GuestMemory& m = env_system_memory(env);
  m.fill(at, 0, 0x3000);
  m.write_bytes(at, std::string_view("RuneMagA"));
  m.write_bytes(at + 8, std::string_view("NONE"));
  for (uint32_t i = 0; i < 256; i++) {
    // For 'a' (97) the byte offset in each table is 388: its class word lies at 440, its lower
    // case (97) at 1464 and its upper case (65) at 2488. Entries 128 to 255 get no class and map
    // to themselves.
    m.write_u32(at + 52 + 4 * i, libc_ctype_class_bits(i));
    m.write_u32(at + 1076 + 4 * i, to_lower(i));
    m.write_u32(at + 2100 + 4 * i, to_upper(i));
  }
  return st.rune_locale = at;
}

namespace {

// Returns the matching flags themselves and not 0 or 1, so a caller may only test the result for
// nonzero.
uint32_t libc_maskrune(Environment&, uint32_t c, uint32_t mask) { return libc_ctype_class_bits(c) & mask; }
uint32_t libc_tolower(Environment&, uint32_t c) { return to_lower(c); }
uint32_t libc_toupper(Environment&, uint32_t c) { return to_upper(c); }

// A mask of several flags matches when at least one is set, which is how isalnum is made from
// alpha and digit. The result is reduced to 0 or 1.
template <uint32_t Mask>
int32_t is_class(Environment&, uint32_t c) { return (libc_ctype_class_bits(c) & Mask) ? 1 : 0; }

// ---- locale

GuestAddr c_locale_name(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.locale_name) {
    // Two bytes hold "C" and its NUL. The block is made once, so every successful setlocale call
    // in an environment returns the same pointer.
    st.locale_name = mem_static_alloc(env, 2);
    env_memory(env).write_cstr(st.locale_name, "C");
  }
  return st.locale_name;
}

// The category is ignored, as there is a single locale. A null name is a query and gets "C"; an
// empty name, "C" and "POSIX" are accepted with the same answer. Other names return 0, and no
// locale state changes in either case.
GuestAddr libc_setlocale(Environment& env, int32_t, GuestAddr name) {
  if (name == 0) return c_locale_name(env);
  std::string_view n = env_memory(env).cstr_bytes(name);
  return (n.empty() || n == "C" || n == "POSIX") ? c_locale_name(env) : 0;
}

// Builds the lconv record once and returns the same address afterwards. It is ten 4-byte string
// pointers (40 bytes), 14 one-byte numbers and 2 bytes of padding, 56 in all.
GuestAddr libc_localeconv(Environment& env) {
  LibcState& st = env_libc(env);
  if (st.lconv) return st.lconv;
  const GuestMemory& m = env_memory(env);
  GuestAddr strings = mem_static_alloc(env, 4);
  m.write_cstr(strings, ".");
  m.write_u8(strings + 2, 0);
  GuestAddr record = mem_static_alloc(env, 56);
  // The first pointer, the decimal point, refers to "."; the other nine share the empty string at
  // strings + 2.
  for (GuestAddr i = 0; i < 10; i++) m.write_u32(record + 4 * i, i == 0 ? strings : strings + 2);
  // 127 is CHAR_MAX for a signed char, the C standard's mark for a value the locale does not
  // supply.
  m.fill(record + 40, 127, 14);
  m.fill(record + 54, 0, 2);
  return st.lconv = record;
}

// ---- wide strings: signed 32-bit units

std::vector<int32_t> read_units(const GuestMemory& m, GuestAddr s, uint64_t limit = UINT64_MAX) {
  // Copies the units up to the first 0 or the limit, leaving the 0 out. Callers therefore use
  // size() as the terminator's index and add 1 when they size a copy.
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
    // The units are compared as signed numbers, so 0xFFFFFFFF (-1) sorts before 0 and before every
    // ASCII character.
    if (x != y) return x < y ? -1 : 1;
    if (stop_at_zero && x == 0) return 0;
  }
  return 0;
}
int32_t libc_wcscmp(Environment& env, GuestAddr a, GuestAddr b) { return compare_units(env_memory(env), a, b, UINT64_MAX, true); }
int32_t libc_wcsncmp(Environment& env, GuestAddr a, GuestAddr b, GuestSize n) { return compare_units(env_memory(env), a, b, n, true); }
// Passes false because 0 is an ordinary value in a counted block: the comparison goes on past it
// to the full n units.
int32_t libc_wmemcmp(Environment& env, GuestAddr a, GuestAddr b, GuestSize n) { return compare_units(env_memory(env), a, b, n, false); }

GuestAddr libc_wcscpy(Environment& env, GuestAddr dst, GuestAddr src) {
  const GuestMemory& m = env_memory(env);
  for (GuestAddr i = 0;; i += 4) {
    uint32_t u = m.read_u32(src + i);
    m.write_u32(dst + i, u);
    if (u == 0) return dst;
  }
}

// Writes exactly n units. Copying "ab" with n = 5 stores a, b, 0, 0, 0; with n = 2 it stores a, b
// and no terminator. Once the 0 has been seen the source is no longer read, so the padding does
// not depend on what follows the string.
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

// 16,777,217 units, about 64 MiB. It bounds the host vector that read_units fills when a guest
// string has no 0 unit within reach.
constexpr uint64_t kWideReadLimit = (uint64_t(1) << 24) + 1;

GuestAddr libc_wcschr(Environment& env, GuestAddr s, int32_t unit) {
  std::vector<int32_t> units = read_units(env_memory(env), s, kWideReadLimit);
  // The terminator counts as part of the string for this search, but read_units drops it, so its
  // address is worked out from the length.
  if (unit == 0) return s + GuestAddr(4 * units.size());
  auto it = std::find(units.begin(), units.end(), unit);
  return it == units.end() ? 0 : s + GuestAddr(4 * (it - units.begin()));
}

GuestAddr libc_wcsstr(Environment& env, GuestAddr haystack, GuestAddr needle) {
  std::vector<int32_t> h = read_units(env_memory(env), haystack, kWideReadLimit);
  std::vector<int32_t> n = read_units(env_memory(env), needle, kWideReadLimit);
  // Needed when both strings are empty: std::search would return h.begin(), which then equals
  // h.end(), and the match would be reported as 0.
  if (n.empty()) return haystack;
  auto it = std::search(h.begin(), h.end(), n.begin(), n.end());
  return it == h.end() ? 0 : haystack + GuestAddr(4 * (it - h.begin()));
}

// Decodes the whole source first, so a null dst can return the full length whatever n is. The
// result counts units without the terminator.
uint32_t libc_mbstowcs(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n) {
  const GuestMemory& m = env_memory(env);
  std::vector<uint32_t> chars = utf8_decode(m.cstr_bytes(src));
  if (dst == 0) return uint32_t(chars.size());
  GuestSize count = GuestSize(std::min<uint64_t>(n, chars.size()));
  for (GuestSize i = 0; i < count; i++) m.write_u32(dst + 4 * i, chars[i]);
  // The 0 is written only if a unit of room is left: two characters with n = 5 give two units and
  // a 0, with n = 2 just the two units.
  if (count < n) m.write_u32(dst + 4 * count, 0);
  return count;
}

// Encodes the whole source before it looks at dst, so a null dst returns the full byte count
// without the NUL. Otherwise utf8_cut picks the length to store for a limit of n bytes, and a NUL
// follows only if that length is below n.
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

// ---- the C locale's wide characters: only ASCII has classes, case and a width

template <uint32_t Mask>
int32_t isw_class(Environment&, int32_t c) { return c >= 0 && (libc_ctype_class_bits(uint32_t(c)) & Mask) ? 1 : 0; }
int32_t libc_isascii(Environment&, int32_t c) { return c >= 0 && c <= 127 ? 1 : 0; }
int32_t libc_toascii(Environment&, int32_t c) { return c & 0x7F; }
// digittoint: a hexadecimal digit's value, 0 for any other character.
int32_t libc_digittoint(Environment&, int32_t c) {
  uint32_t bits = c >= 0 ? libc_ctype_class_bits(uint32_t(c)) : 0;
  // Without the class test, the low byte would be taken from characters that carry no digit value.
  // 'b' gives 11, while 'g' lacks the hex flag and gives 0.
  return (bits & kCtypeHex) ? int32_t(bits & 0xFF) : 0;
}
int32_t libc_towlower(Environment&, int32_t c) { return c >= 0 ? int32_t(to_lower(uint32_t(c))) : c; }
int32_t libc_towupper(Environment&, int32_t c) { return c >= 0 ? int32_t(to_upper(uint32_t(c))) : c; }
// A character's columns: 0 for NUL, 1 for a printable one, -1 for the rest.
int32_t wide_width(int32_t c) { return c == 0 ? 0 : c > 0 && (libc_ctype_class_bits(uint32_t(c)) & kCtypePrint) ? 1 : -1; }
int32_t libc_wcwidth(Environment&, int32_t c) { return wide_width(c); }
// Adds up at most n units and stops at a 0. One character without a width makes the whole result
// -1: for "ab" and a tab, n = 2 gives 2 and n = 3 gives -1.
int32_t libc_wcswidth(Environment& env, GuestAddr s, GuestSize n) {
  const GuestMemory& m = env_memory(env);
  int32_t total = 0;
  for (GuestSize i = 0; i < n; i++) {
    int32_t c = int32_t(m.read_u32(s + 4 * i));
    if (c == 0) break;
    int32_t w = wide_width(c);
    if (w < 0) return -1;
    total += w;
  }
  return total;
}

// A count of wide units as bytes; a count past the address space stays past it, so the copy
// faults as it would on the device.
GuestSize unit_bytes(Environment&, GuestSize n) { return GuestSize(std::min<uint64_t>(4ull * n, 0xFFFFFFFFu)); }
// Also bound to _wmemmove, so the copy has to stay correct for overlapping ranges. unit_bytes
// keeps a huge count huge: n = 0x40000001 would wrap to 4 bytes in 32 bits, but becomes
// 0xFFFFFFFF.
GuestAddr libc_wmemcpy(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n) {
  env_memory(env).copy_within(src, dst, unit_bytes(env, n));
  return dst;
}
GuestAddr libc_wmemset(Environment& env, GuestAddr dst, int32_t c, GuestSize n) {
  const GuestMemory& m = env_memory(env);
  // Checks the whole range first, so a range that fails stops the call before any unit is stored
  // and leaves no half-filled block.
  m.check_write(dst, unit_bytes(env, n));
  for (GuestSize i = 0; i < n; i++) m.write_u32(dst + 4 * i, uint32_t(c));
  return dst;
}
// Reads guest memory unit by unit and stops at the match, so units after it are not touched. A 0
// unit does not end the search.
GuestAddr libc_wmemchr(Environment& env, GuestAddr s, int32_t c, GuestSize n) {
  const GuestMemory& m = env_memory(env);
  for (GuestSize i = 0; i < n; i++)
    if (int32_t(m.read_u32(s + 4 * i)) == c) return s + 4 * i;
  return 0;
}
GuestAddr libc_wcsrchr(Environment& env, GuestAddr s, int32_t unit) {
  std::vector<int32_t> units = read_units(env_memory(env), s, kWideReadLimit);
  if (unit == 0) return s + GuestAddr(4 * units.size());
  auto it = std::find(units.rbegin(), units.rend(), unit);
  // A reverse iterator counts from the end, so rend() - it - 1 turns it back into an index. For
  // units a, b, a and a search for a, that is 3 - 0 - 1 = 2, so the result is s + 8.
  return it == units.rend() ? 0 : s + GuestAddr(4 * (units.rend() - it - 1));
}
// The length of the run at s of units in (accept) or not in the set.
uint32_t wide_span(Environment& env, GuestAddr s, GuestAddr set, bool accept) {
  // Counts units while their membership in the set equals accept. The terminator is in neither
  // vector, so the run ends at the string's end at the latest: "aab" gives 2 with set "a" and
  // accept true, and also 2 with set "b" and accept false.
  std::vector<int32_t> units = read_units(env_memory(env), s, kWideReadLimit);
  std::vector<int32_t> members = read_units(env_memory(env), set, kWideReadLimit);
  uint32_t n = 0;
  while (n < units.size() && (std::find(members.begin(), members.end(), units[n]) != members.end()) == accept) n++;
  return n;
}
uint32_t libc_wcsspn(Environment& env, GuestAddr s, GuestAddr set) { return wide_span(env, s, set, true); }
uint32_t libc_wcscspn(Environment& env, GuestAddr s, GuestAddr set) { return wide_span(env, s, set, false); }
GuestAddr libc_wcspbrk(Environment& env, GuestAddr s, GuestAddr set) {
  uint32_t n = wide_span(env, s, set, false);
  // The span stops either at a member of the set or at the terminator. Reading the unit there
  // tells the two apart, as 0 means that no member was found.
  return env_memory(env).read_u32(s + 4 * n) ? s + 4 * n : 0;
}
uint32_t libc_wcsnlen(Environment& env, GuestAddr s, GuestSize max) {
  // The bound is tested before the read, so the unit at index max is not touched. With no 0 among
  // the first max units the result is max.
  GuestSize n = 0;
  while (n < max && env_memory(env).read_u32(s + 4 * n) != 0) n++;
  return n;
}
// wcscat, wcsncat (at most n units and a NUL), wcslcpy and wcslcat (a size in units, the length
// they tried to make), and wcsdup (a new heap block the app frees).
GuestAddr libc_wcsncat(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n) {
  const GuestMemory& m = env_memory(env);
  GuestAddr end = dst + 4 * libc_wcslen(env, dst);
  // The source is copied out before anything is written. Appending a string to itself would
  // otherwise overwrite the 0 that marks its end. Up to n units and then a 0 are stored, so dst
  // needs room for n + 1 units after its text.
  std::vector<int32_t> units = read_units(m, src, std::min<uint64_t>(n, kWideReadLimit));
  for (size_t i = 0; i < units.size(); i++) m.write_u32(end + GuestAddr(4 * i), uint32_t(units[i]));
  m.write_u32(end + GuestAddr(4 * units.size()), 0);
  return dst;
}
GuestAddr libc_wcscat(Environment& env, GuestAddr dst, GuestAddr src) { return libc_wcsncat(env, dst, src, GuestSize(kWideReadLimit)); }
// Here room includes the terminator: 5 units with room 4 store 3 units and a 0. Room 0 has to
// return early, because room - 1 would wrap to a huge count and nothing may be written.
uint32_t copy_bounded(Environment& env, GuestAddr dst, const std::vector<int32_t>& units, GuestSize room) {
  if (room == 0) return 0;
  const size_t n = std::min<size_t>(units.size(), room - 1);
  const GuestMemory& m = env_memory(env);
  for (size_t i = 0; i < n; i++) m.write_u32(dst + GuestAddr(4 * i), uint32_t(units[i]));
  m.write_u32(dst + GuestAddr(4 * n), 0);
  return uint32_t(n);
}
uint32_t libc_wcslcpy(Environment& env, GuestAddr dst, GuestAddr src, GuestSize size) {
  std::vector<int32_t> units = read_units(env_memory(env), src, kWideReadLimit);
  copy_bounded(env, dst, units, size);
  // Returns the source's length and not the copied count, so a caller sees a cut string when the
  // result is at least size.
  return uint32_t(units.size());
}
uint32_t libc_wcslcat(Environment& env, GuestAddr dst, GuestAddr src, GuestSize size) {
  const uint32_t have = libc_wcsnlen(env, dst, size);
  std::vector<int32_t> units = read_units(env_memory(env), src, kWideReadLimit);
  // No 0 was found within size units, so there is no end to append at and dst is left alone. This
  // also covers size 0. In the ordinary case, "ab" plus "cdef" with size 5 has room 3 left, stores
  // "cd" and a 0, and returns 6.
  if (have == size) return have + uint32_t(units.size());
  copy_bounded(env, dst + 4 * have, units, size - have);
  return have + uint32_t(units.size());
}
GuestAddr libc_wcsdup(Environment& env, GuestAddr s) {
  std::vector<int32_t> units = read_units(env_memory(env), s, kWideReadLimit);
  // One unit more than the text, for the 0; the same count is passed as room below, so
  // copy_bounded cuts nothing.
  GuestAddr copy = env_heap(env).alloc(GuestSize(4 * (units.size() + 1)));
  copy_bounded(env, copy, units, GuestSize(units.size() + 1));
  return copy;
}
// Only ASCII capitals are folded, and the order is that of the lower-case forms: '_' (95) sorts
// before 'A', which is compared as 97. Testing x alone for 0 is enough, since x equals y by then.
int32_t wide_casecmp(Environment& env, GuestAddr a, GuestAddr b, uint64_t n) {
  const GuestMemory& m = env_memory(env);
  for (uint64_t i = 0; i < n; i++) {
    int32_t x = int32_t(m.read_u32(a + GuestAddr(4 * i))), y = int32_t(m.read_u32(b + GuestAddr(4 * i)));
    if (x >= 0) x = int32_t(to_lower(uint32_t(x)));
    if (y >= 0) y = int32_t(to_lower(uint32_t(y)));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}
int32_t libc_wcscasecmp(Environment& env, GuestAddr a, GuestAddr b) { return wide_casecmp(env, a, b, UINT64_MAX); }
int32_t libc_wcsncasecmp(Environment& env, GuestAddr a, GuestAddr b, GuestSize n) { return wide_casecmp(env, a, b, n); }

// ---- single characters between UTF-8 and wide units. A restartable call keeps the bytes of an
// unfinished character in its mbstate_t: their count in the first word, the bytes in the second.

constexpr int32_t kEilseq = 92;

// The result of reading one character: its byte count, 0 for NUL, -1 invalid, -2 unfinished.
struct OneChar {
  int32_t length;
  uint32_t unit = 0;
};
// Decodes the character at the start of n available bytes. It returns -2 only while the bytes so
// far could still begin a character, which is what lets mbrtowc_body feed it one more byte at a
// time.
OneChar decode_one(const uint8_t* p, size_t n) {
  if (n == 0) return {-2};
  const uint8_t b = p[0];
  if (b < 0x80) return {b ? 1 : 0, b};
  const int need = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  // Bytes 0x80 to 0xC1 cannot start a character and have need 0. Bytes above 0xF4 fall into the
  // three-byte case of the line before, so they are turned away here.
  if (need == 0 || b > 0xF4) return {-1};
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
  // E2 82 AC starts with 2, becomes 0x82 after the second byte and 0x20AC after the third.
  uint32_t cp = b & (0x7F >> need);
  for (int i = 1; i < need; i++) {
    if (size_t(i) >= n) return {-2};
    if ((p[i] & 0xC0) != 0x80) return {-1};
    cp = cp << 6 | (p[i] & 0x3F);
  }
  const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past the last code point. E0 80 80 decodes to 0,
  // below the 0x800 that three bytes must reach, and F4 90 80 80 gives 0x110000.
  if (cp < least[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {-1};
  return {need, cp};
}

// Joins the bytes kept in ps with new ones from s and tries to decode after each added byte, so it
// reads no further than the character needs. A null ps means that nothing is remembered between
// calls.
int32_t mbrtowc_body(Environment& env, GuestAddr pwc, GuestAddr s, GuestSize n, GuestAddr ps) {
  const GuestMemory& m = env_memory(env);
  uint8_t bytes[8] = {};
  // An unfinished character has at most 3 bytes, so a larger count in the guest's state is cut to
  // 3, which also keeps the copy inside bytes.
  uint32_t kept = ps ? std::min<uint32_t>(m.read_u32(ps), 3) : 0;
  for (uint32_t i = 0; i < kept; i++) bytes[i] = m.read_u8(ps + 4 + i);
  if (!s) {  // mbrtowc(NULL, NULL, ...) resets the state, as mbrtowc(NULL, "", 1, ps)
    if (ps) m.write_u32(ps, 0);
    return 0;
  }
  size_t have = kept;
  while (have < 4 && have - kept < n) {
    bytes[have] = m.read_u8(s + GuestAddr(have - kept));
    have++;
    OneChar c = decode_one(bytes, have);
    if (c.length == -2) continue;
    // The state is cleared on success and on an invalid sequence alike, so the next call starts
    // with a new character.
    if (ps) m.write_u32(ps, 0);
    if (c.length < 0) return libc_set_errno(env, kEilseq), -1;
    if (pwc) m.write_u32(pwc, c.unit);
    // Counts only the bytes taken from s in this call: with E2 82 kept from before and AC arriving
    // now, the result is 1 and not 3.
    return c.length == 0 ? 0 : int32_t(have - kept);
  }
  OneChar c = decode_one(bytes, have);
  if (c.length == -2) {
    // The input ran out in mid-character. The count and all bytes so far, old and new, go back
    // into the state for the next call; errno is left alone, as this is not an error.
    if (ps) {
      m.write_u32(ps, uint32_t(have));
      for (size_t i = 0; i < have; i++) m.write_u8(ps + 4 + GuestAddr(i), bytes[i]);
    }
    return -2;
  }
  // Reached only when n is 0 and the kept bytes are not the beginning of a character, so the state
  // itself is bad and is reset.
  if (ps) m.write_u32(ps, 0);
  return libc_set_errno(env, kEilseq), -1;
}

// The state mbrtowc and mbrlen use when the caller gives none (one per process).
GuestAddr own_state(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.mbstate) {
    st.mbstate = mem_static_alloc(env, 128);
    // A zero count is the initial state, so the block has to be cleared before its first use.
    // mbrtowc_body uses the first seven bytes: the count and up to three kept bytes.
    env_memory(env).fill(st.mbstate, 0, 128);
  }
  return st.mbstate;
}
int32_t libc_mbrtowc(Environment& env, GuestAddr pwc, GuestAddr s, GuestSize n, GuestAddr ps) {
  return mbrtowc_body(env, pwc, s, n, ps ? ps : own_state(env));
}
int32_t libc_mbrlen(Environment& env, GuestAddr s, GuestSize n, GuestAddr ps) {
  return mbrtowc_body(env, 0, s, n, ps ? ps : own_state(env));
}
// mbtowc and mblen keep no state: an unfinished character is invalid for them.
int32_t libc_mbtowc(Environment& env, GuestAddr pwc, GuestAddr s, GuestSize n) {
  // A null s asks whether the encoding has shift states; 0 answers that it has none.
  if (!s) return 0;
  int32_t r = mbrtowc_body(env, pwc, s, n, 0);
  // mbrtowc_body returns -2 without touching errno, so it is set here when the result turns into
  // -1.
  if (r == -2) return libc_set_errno(env, kEilseq), -1;
  return r;
}
int32_t libc_mblen(Environment& env, GuestAddr s, GuestSize n) { return libc_mbtowc(env, 0, s, n); }
int32_t libc_mbsinit(Environment& env, GuestAddr ps) { return ps == 0 || env_memory(env).read_u32(ps) == 0 ? 1 : 0; }

// The UTF-8 bytes of one unit written to s: their count, or -1 (EILSEQ) for a unit that is no
// character.
int32_t wcrtomb_body(Environment& env, GuestAddr s, int32_t wc) {
  if (wc < 0 || wc > 0x10FFFF || (wc >= 0xD800 && wc <= 0xDFFF)) return libc_set_errno(env, kEilseq), -1;
  std::string bytes;
  utf8_append(bytes, uint32_t(wc));
  // The terminator has to come out as exactly one 0 byte with a count of 1, whatever utf8_append
  // produced for 0.
  if (wc == 0) bytes.assign(1, '\0');
  env_memory(env).write_bytes(s, bytes);
  return int32_t(bytes.size());
}
// A unit is encoded whole, so no partial output is kept and the state is just cleared. A null s
// returns 1, the length of the single NUL byte. For other calls s needs room for up to four bytes,
// as no size is passed.
int32_t libc_wcrtomb(Environment& env, GuestAddr s, int32_t wc, GuestAddr ps) {
  if (ps) env_memory(env).write_u32(ps, 0);
  if (!s) return 1;
  return wcrtomb_body(env, s, wc);
}
int32_t libc_wctomb(Environment& env, GuestAddr s, int32_t wc) { return s ? wcrtomb_body(env, s, wc) : 0; }
// btowc and wctob: a single byte is a character of its own only below 0x80.
int32_t libc_btowc(Environment&, int32_t c) { return c >= 0 && c < 0x80 ? c : -1; }
int32_t libc_wctob(Environment&, int32_t wc) { return wc >= 0 && wc < 0x80 ? wc : -1; }

// Binds guest symbol names to the functions above. Several names share one body: wcscoll is wcscmp
// because the C locale orders by unit value, and ishexnumber is isxdigit. The entries are marked
// leaf, which fits only functions that neither call guest code nor wait, so an addition that does
// either needs another kind.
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
    {"_isblank", host_fn<&is_class<kCtypeBlank>>, HostCallKind::leaf},
    {"_iscntrl", host_fn<&is_class<kCtypeControl>>, HostCallKind::leaf},
    {"_isgraph", host_fn<&is_class<kCtypeGraph>>, HostCallKind::leaf},
    {"_isascii", host_fn<&libc_isascii>, HostCallKind::leaf},
    {"_toascii", host_fn<&libc_toascii>, HostCallKind::leaf},
    {"_digittoint", host_fn<&libc_digittoint>, HostCallKind::leaf},
    {"_ishexnumber", host_fn<&is_class<kCtypeHex>>, HostCallKind::leaf},
    {"_isnumber", host_fn<&is_class<kCtypeDigit>>, HostCallKind::leaf},
    {"_iswalnum", host_fn<&isw_class<kCtypeAlpha | kCtypeDigit>>, HostCallKind::leaf},
    {"_iswalpha", host_fn<&isw_class<kCtypeAlpha>>, HostCallKind::leaf},
    {"_iswblank", host_fn<&isw_class<kCtypeBlank>>, HostCallKind::leaf},
    {"_iswcntrl", host_fn<&isw_class<kCtypeControl>>, HostCallKind::leaf},
    {"_iswdigit", host_fn<&isw_class<kCtypeDigit>>, HostCallKind::leaf},
    {"_iswgraph", host_fn<&isw_class<kCtypeGraph>>, HostCallKind::leaf},
    {"_iswlower", host_fn<&isw_class<kCtypeLower>>, HostCallKind::leaf},
    {"_iswprint", host_fn<&isw_class<kCtypePrint>>, HostCallKind::leaf},
    {"_iswpunct", host_fn<&isw_class<kCtypePunct>>, HostCallKind::leaf},
    {"_iswspace", host_fn<&isw_class<kCtypeSpace>>, HostCallKind::leaf},
    {"_iswupper", host_fn<&isw_class<kCtypeUpper>>, HostCallKind::leaf},
    {"_iswxdigit", host_fn<&isw_class<kCtypeHex>>, HostCallKind::leaf},
    {"_iswascii", host_fn<&libc_isascii>, HostCallKind::leaf},
    {"_towlower", host_fn<&libc_towlower>, HostCallKind::leaf},
    {"_towupper", host_fn<&libc_towupper>, HostCallKind::leaf},
    {"_wcwidth", host_fn<&libc_wcwidth>, HostCallKind::leaf},
    {"_wcswidth", host_fn<&libc_wcswidth>, HostCallKind::leaf},
    {"_wmemcpy", host_fn<&libc_wmemcpy>, HostCallKind::leaf},
    {"_wmemmove", host_fn<&libc_wmemcpy>, HostCallKind::leaf},
    {"_wmemset", host_fn<&libc_wmemset>, HostCallKind::leaf},
    {"_wmemchr", host_fn<&libc_wmemchr>, HostCallKind::leaf},
    {"_wcsrchr", host_fn<&libc_wcsrchr>, HostCallKind::leaf},
    {"_wcsspn", host_fn<&libc_wcsspn>, HostCallKind::leaf},
    {"_wcscspn", host_fn<&libc_wcscspn>, HostCallKind::leaf},
    {"_wcspbrk", host_fn<&libc_wcspbrk>, HostCallKind::leaf},
    {"_wcsnlen", host_fn<&libc_wcsnlen>, HostCallKind::leaf},
    {"_wcscat", host_fn<&libc_wcscat>, HostCallKind::leaf},
    {"_wcsncat", host_fn<&libc_wcsncat>, HostCallKind::leaf},
    {"_wcslcpy", host_fn<&libc_wcslcpy>, HostCallKind::leaf},
    {"_wcslcat", host_fn<&libc_wcslcat>, HostCallKind::leaf},
    {"_wcsdup", host_fn<&libc_wcsdup>, HostCallKind::leaf},
    {"_wcscasecmp", host_fn<&libc_wcscasecmp>, HostCallKind::leaf},
    {"_wcsncasecmp", host_fn<&libc_wcsncasecmp>, HostCallKind::leaf},
    {"_wcscoll", host_fn<&libc_wcscmp>, HostCallKind::leaf},
    {"_mbrtowc", host_fn<&libc_mbrtowc>, HostCallKind::leaf},
    {"_mbrlen", host_fn<&libc_mbrlen>, HostCallKind::leaf},
    {"_mbtowc", host_fn<&libc_mbtowc>, HostCallKind::leaf},
    {"_mblen", host_fn<&libc_mblen>, HostCallKind::leaf},
    {"_mbsinit", host_fn<&libc_mbsinit>, HostCallKind::leaf},
    {"_wcrtomb", host_fn<&libc_wcrtomb>, HostCallKind::leaf},
    {"_wctomb", host_fn<&libc_wctomb>, HostCallKind::leaf},
    {"_btowc", host_fn<&libc_btowc>, HostCallKind::leaf},
    {"_wctob", host_fn<&libc_wctob>, HostCallKind::leaf},
};

// Holds the builder and not an address, as the block exists only once an environment asks for it.
// Guest code that reads this table directly gets the same class bits as through ___maskrune, for
// characters up to 255.
constexpr DataSymbolEntry kCtypeData[] = {
    {"__DefaultRuneLocale", &libc_default_rune_locale},
};

}  // namespace

// The spans view constexpr arrays with static storage, so they stay valid for the whole run.
std::span<const HostFunctionEntry> libc_ctype_functions() { return kCtype; }
std::span<const DataSymbolEntry> libc_ctype_data_symbols() { return kCtypeData; }

}  // namespace vh
