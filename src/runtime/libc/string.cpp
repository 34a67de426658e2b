/*
 * Carries out the C library's string and memory calls on guest memory: copying, comparing,
 * searching, tokenizing, error texts and wildcard matching. The table at the end binds symbols to
 * functions that take guest addresses and reach the bytes through env_memory. Strings are mostly
 * read as non-owning views, so several writers take a host copy of the source before they touch
 * the destination. The _chk forms compare the destination's size first, crash the guest when it is
 * too small, and otherwise hand over to the plain form. What must last between calls, strtok's
 * resume address and strerror's buffer, is kept in LibcState.
 */
#include "runtime/libc/string.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/memory.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdio.h"

namespace vh {

// Counts the leading characters of s whose membership in set equals accept: true gives strspn,
// false gives strcspn. For "  ab" with set " ", accept true gives 2 and accept false gives 0. A
// result of s.size() means the scan met no stopping character.
size_t libc_span_length(std::string_view s, std::string_view set, bool accept) {
  size_t i = 0;
  while (i < s.size() && (set.find(s[i]) != std::string_view::npos) == accept) i++;
  return i;
}

// A number without a message of its own, negative ones included, gets its decimal value in the
// text instead of failing.
std::string libc_strerror_text(int32_t n) {
  if (auto m = libc_error_message(n)) return std::string(*m);
  return "Unknown error: " + std::to_string(n);
}

// The callers go straight on to the copy after this call, so they depend on env_guest_crash not
// returning.
void libc_chk_fail(Environment& env, std::string_view name) {
  env_guest_crash(env, std::string(name) + ": buffer overflow detected (__chk failure)");
}

namespace {

// The view owns nothing and leaves out the NUL; a later write to the same guest bytes shows
// through it, so copy it before writing where source and destination may overlap.
std::string_view cstr(Environment& env, GuestAddr a) { return env_memory(env).cstr_bytes(a); }

// The length of the string at a, reading no more than limit bytes (stops at the NUL).
GuestSize bounded_length(Environment& env, GuestAddr a, uint64_t limit) {
  // Goes byte by byte so that a buffer without a NUL is not read past limit; in that case the
  // result is limit itself.
  GuestSize k = 0;
  while (k < limit && env_memory(env).read_u8(a + k) != 0) k++;
  return k;
}

int32_t sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
// Folds ASCII letters only, whatever the locale; 'A' (65) becomes 'a' (97), and bytes from 128 up
// stay as they are.
uint8_t fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// Shared by the four strcmp forms; the unbounded ones pass UINT64_MAX as n. Bytes compare as
// unsigned values, so 0x80 sorts after 'z', and the result is exactly -1, 0 or 1. Nothing after
// the first difference is read.
int32_t compare(Environment& env, GuestAddr a, GuestAddr b, uint64_t n, bool folded) {
  const GuestMemory& mem = env_memory(env);
  for (uint64_t k = 0; k < n; k++) {
    uint8_t x = mem.read_u8(GuestAddr(a + k)), y = mem.read_u8(GuestAddr(b + k));
    if (folded) x = fold(x), y = fold(y);
    if (x != y) return sign(int(x) - int(y));
    // Here x equals y, so a zero means both strings ended together.
    if (x == 0) return 0;
  }
  return 0;
}

// Also bound to ___memmove_chk, so _memcpy has to cope with overlapping ranges.
GuestAddr libc_memcpy_chk(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n, GuestSize size) {
  if (size < n) env_guest_crash(env, "__memcpy_chk: buffer overflow");
  return _memcpy(env, dst, src, n);
}

GuestAddr libc_memset_chk(Environment& env, GuestAddr dst, uint32_t value, GuestSize n, GuestSize size) {
  if (size < n) env_guest_crash(env, "__memset_chk: buffer overflow");
  return _memset(env, dst, value, n);
}

void libc_bzero(Environment& env, GuestAddr dst, GuestSize n) { _memset(env, dst, 0, n); }

// Only the low byte of c counts: 0x141 looks for 0x41. The search does not stop at a NUL.
GuestAddr libc_memchr(Environment& env, GuestAddr s, uint32_t c, GuestSize n) {
  auto bytes = env_memory(env).bytes(s, n);
  auto it = std::find(bytes.begin(), bytes.end(), uint8_t(c));
  return it == bytes.end() ? 0 : GuestAddr(s + (it - bytes.begin()));
}

GuestSize libc_strlen(Environment& env, GuestAddr s) { return GuestSize(cstr(env, s).size()); }
GuestSize libc_strnlen(Environment& env, GuestAddr s, GuestSize n) { return bounded_length(env, s, n); }
int32_t libc_strcmp(Environment& env, GuestAddr a, GuestAddr b) { return compare(env, a, b, UINT64_MAX, false); }
int32_t libc_strncmp(Environment& env, GuestAddr a, GuestAddr b, GuestSize n) { return compare(env, a, b, n, false); }
int32_t libc_strcasecmp(Environment& env, GuestAddr a, GuestAddr b) { return compare(env, a, b, UINT64_MAX, true); }
int32_t libc_strncasecmp(Environment& env, GuestAddr a, GuestAddr b, GuestSize n) { return compare(env, a, b, n, true); }

// Copies the bytes and a NUL to dst; memmove semantics since the source is copied out first.
void put(Environment& env, GuestAddr dst, std::string_view bytes) {
  std::string copy(bytes);
  libc_write_string(env, dst, copy);
}

GuestAddr libc_strcpy(Environment& env, GuestAddr dst, GuestAddr src) {
  put(env, dst, cstr(env, src));
  return dst;
}

// The answer is the address of the NUL just written. The view keeps the length it had before the
// copy, so the sum holds even if the write changes the source bytes.
GuestAddr libc_stpcpy(Environment& env, GuestAddr dst, GuestAddr src) {
  std::string_view s = cstr(env, src);
  put(env, dst, s);
  return GuestAddr(dst + s.size());
}

// Writes exactly n bytes: "abc" with n = 8 gives three characters and five NULs. A source of n or
// more characters fills the destination and leaves no NUL.
GuestAddr libc_strncpy(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n) {
  GuestSize len = bounded_length(env, src, n);
  env_memory(env).check_write(dst, n);  // the whole destination before any byte of it
  env_memory(env).copy_within(src, dst, len);
  env_memory(env).fill(dst + len, 0, n - len);
  return dst;
}

// Returns the full source length, not the number copied, so the app can detect truncation: "hello"
// with size 4 writes "hel" and a NUL and returns 5. Size 0 writes nothing, which also keeps size -
// 1 from wrapping.
GuestSize libc_strlcpy(Environment& env, GuestAddr dst, GuestAddr src, GuestSize size) {
  std::string s(cstr(env, src));
  if (size > 0) libc_write_string(env, dst, std::string_view(s).substr(0, size - 1));
  return GuestSize(s.size());
}

GuestAddr libc_strcat(Environment& env, GuestAddr dst, GuestAddr src) {
  put(env, dst + libc_strlen(env, dst), cstr(env, src));
  return dst;
}

// The sum is taken in 64 bits, since two 32-bit lengths plus the NUL could wrap to a small number
// and pass the test.
GuestAddr libc_strcat_chk(Environment& env, GuestAddr dst, GuestAddr src, GuestSize size) {
  if (uint64_t(size) < uint64_t(libc_strlen(env, dst)) + libc_strlen(env, src) + 1)
    env_guest_crash(env, "__strcat_chk: buffer overflow");
  return libc_strcat(env, dst, src);
}

// The source needs no NUL within its first n bytes. The result is always terminated, so up to n +
// 1 bytes are written from the old end of dst.
GuestAddr libc_strncat(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n) {
  GuestSize len = bounded_length(env, src, n);
  std::string s(reinterpret_cast<const char*>(env_memory(env).bytes(src, len).data()), len);
  libc_write_string(env, dst + libc_strlen(env, dst), s);
  return dst;
}

// Size is the whole buffer, not the room left. With dst "ab", src "cdef" and size 5, d is 2, "cd"
// is appended and 6 is returned, the length an untruncated result would have.
GuestSize libc_strlcat(Environment& env, GuestAddr dst, GuestAddr src, GuestSize size) {
  GuestSize d = bounded_length(env, dst, size);
  std::string s(cstr(env, src));
  // When d equals size, dst has no NUL within its buffer: nothing is written, and size - d - 1 is
  // never computed.
  if (d < size) libc_write_string(env, dst + d, std::string_view(s).substr(0, size - d - 1));
  return GuestSize(d + s.size());
}

GuestAddr libc_strchr(Environment& env, GuestAddr s, uint32_t c) {
  std::string_view t = cstr(env, s);
  // The view excludes the terminator, so a search for NUL must be answered apart from find. The
  // test is on the low byte, hence 0x100 counts as NUL too.
  if (uint8_t(c) == 0) return GuestAddr(s + t.size());
  size_t k = t.find(char(c));
  return k == std::string_view::npos ? 0 : GuestAddr(s + k);
}

GuestAddr libc_strrchr(Environment& env, GuestAddr s, uint32_t c) {
  std::string_view t = cstr(env, s);
  if (uint8_t(c) == 0) return GuestAddr(s + t.size());
  size_t k = t.rfind(char(c));
  return k == std::string_view::npos ? 0 : GuestAddr(s + k);
}

// Folding keeps the length, so an offset found in the folded copy is also valid in the guest
// string; strcasestr relies on this.
std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(fold(uint8_t(c)));
  return out;
}

// An empty needle is found at offset 0 and so returns h.
GuestAddr libc_strstr(Environment& env, GuestAddr h, GuestAddr n) {
  size_t k = cstr(env, h).find(cstr(env, n));
  return k == std::string_view::npos ? 0 : GuestAddr(h + k);
}

GuestAddr libc_strcasestr(Environment& env, GuestAddr h, GuestAddr n) {
  size_t k = folded(cstr(env, h)).find(folded(cstr(env, n)));
  return k == std::string::npos ? 0 : GuestAddr(h + k);
}

// A match must lie wholly within the first limit bytes: "cd" in "abcdef" with limit 3 searches
// only "abc" and returns 0. The haystack needs no NUL within the limit.
GuestAddr libc_strnstr(Environment& env, GuestAddr h, GuestAddr n, GuestSize limit) {
  std::string_view needle = cstr(env, n);
  if (needle.empty()) return h;
  GuestSize len = bounded_length(env, h, limit);
  std::string_view hay(reinterpret_cast<const char*>(env_memory(env).bytes(h, len).data()), len);
  size_t k = hay.find(needle);
  return k == std::string_view::npos ? 0 : GuestAddr(h + k);
}

GuestSize libc_strspn(Environment& env, GuestAddr s, GuestAddr set) {
  return GuestSize(libc_span_length(cstr(env, s), cstr(env, set), true));
}
GuestSize libc_strcspn(Environment& env, GuestAddr s, GuestAddr set) {
  return GuestSize(libc_span_length(cstr(env, s), cstr(env, set), false));
}

GuestAddr libc_strpbrk(Environment& env, GuestAddr s, GuestAddr set) {
  std::string_view t = cstr(env, s);
  size_t k = libc_span_length(t, cstr(env, set), false);
  // A span that covers the whole string means that no character of the set occurs.
  return k < t.size() ? GuestAddr(s + k) : 0;
}

// One token from start; next receives where the following call continues (0 at the end).
GuestAddr token(Environment& env, GuestAddr start, GuestAddr delimiters, GuestAddr& next) {
  std::string set(cstr(env, delimiters));
  std::string_view t = cstr(env, start);
  // Leading delimiters are skipped, so a run of them yields no empty token, unlike strsep.
  size_t b = libc_span_length(t, set, true);
  if (b == t.size()) {
    next = 0;
    return 0;
  }
  // The second span is counted from b, so b is added to make e an offset from start. For " a,b"
  // with delimiters " ,", b is 1 and e is 2; the comma becomes a NUL, next is start + 3 and the
  // token is start + 1.
  size_t e = b + libc_span_length(t.substr(b), set, false);
  if (e < t.size()) {
    env_memory(env).write_u8(GuestAddr(start + e), 0);
    next = GuestAddr(start + e + 1);
  } else {
    next = 0;
  }
  return GuestAddr(start + b);
}

// The saved address goes to token by reference, so it is updated in place. Once it is 0, calls
// with a null s return 0 until a new string is given. All callers in the process share this one
// position.
GuestAddr libc_strtok(Environment& env, GuestAddr s, GuestAddr delimiters) {
  LibcState& st = env_libc(env);
  GuestAddr start = s ? s : st.strtok_next;
  if (!start) return 0;
  return token(env, start, delimiters, st.strtok_next);
}

// The same walk as strtok, with the position in the app's word at save. That word is read only
// when s is null, so it may be uninitialised on the first call.
GuestAddr libc_strtok_r(Environment& env, GuestAddr s, GuestAddr delimiters, GuestAddr save) {
  GuestAddr start = s ? s : env_memory(env).read_u32(save);
  if (!start) return 0;
  GuestAddr next = 0;
  GuestAddr r = token(env, start, delimiters, next);
  env_memory(env).write_u32(save, next);
  return r;
}

// The block comes from the guest heap, the one malloc uses, and belongs to the app, which releases
// it with free.
GuestAddr libc_strdup(Environment& env, GuestAddr s) {
  std::string t(cstr(env, s));
  GuestAddr block = env_heap(env).alloc(GuestSize(t.size() + 1));
  env_memory(env).write_cstr(block, t);
  return block;
}

// Allocates for the shortened length, not for n, and always terminates the copy.
GuestAddr libc_strndup(Environment& env, GuestAddr s, GuestSize n) {
  GuestSize len = bounded_length(env, s, n);
  std::string t(reinterpret_cast<const char*>(env_memory(env).bytes(s, len).data()), len);
  GuestAddr block = env_heap(env).alloc(len + 1);
  env_memory(env).write_cstr(block, t);
  return block;
}

// One 128-byte buffer is allocated at first use and reused, so each call overwrites the text an
// earlier call returned. The longest unknown-number text takes 27 bytes with its NUL.
GuestAddr libc_strerror(Environment& env, int32_t n) {
  LibcState& st = env_libc(env);
  if (!st.strerror_buffer) st.strerror_buffer = mem_static_alloc(env, 128);
  env_memory(env).write_cstr(st.strerror_buffer, libc_strerror_text(n));
  return st.strerror_buffer;
}

// The outcome is the return value; errno is not set here. Truncated text is still written and
// terminated, and kErange then takes precedence over the 22 given for a number without a message.
int32_t libc_strerror_r(Environment& env, int32_t n, GuestAddr buffer, GuestSize size) {
  if (size == 0) return int32_t(kErange);
  std::string m = libc_strerror_text(n);
  bool cut = m.size() > size - 1;
  libc_write_string(env, buffer, std::string_view(m).substr(0, size - 1));
  if (cut) return int32_t(kErange);
  return libc_error_message(n) ? 0 : 22;
}

GuestAddr libc_strcpy_chk(Environment& env, GuestAddr dst, GuestAddr src, GuestSize size) {
  if (uint64_t(size) < uint64_t(libc_strlen(env, src)) + 1) libc_chk_fail(env, "__strcpy_chk");
  return libc_strcpy(env, dst, src);
}

// The test is on n, not on the source's length, because strncpy pads and so writes all n bytes
// even for a short string.
GuestAddr libc_strncpy_chk(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n, GuestSize size) {
  if (size < n) libc_chk_fail(env, "__strncpy_chk");
  return libc_strncpy(env, dst, src, n);
}

GuestAddr libc_strncat_chk(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n, GuestSize size) {
  // Counts what strncat will really write: for dst "ab", src "cdef" and n = 3 that is 2 + 3 + 1 =
  // 6 bytes.
  uint64_t need = uint64_t(libc_strlen(env, dst)) + std::min<uint64_t>(n, libc_strlen(env, src)) + 1;
  if (size < need) libc_chk_fail(env, "__strncat_chk");
  return libc_strncat(env, dst, src, n);
}

GuestSize libc_strlcpy_chk(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n, GuestSize size) {
  // A limit n larger than the destination fails even when the string itself would fit.
  if (size < n) libc_chk_fail(env, "__strlcpy_chk");
  return libc_strlcpy(env, dst, src, n);
}

// The result is inverted for C: 0 is a match, 1 is none. The string's start counts as a segment
// start, so a leading period can be guarded there.
int32_t libc_fnmatch(Environment& env, GuestAddr pattern, GuestAddr string, uint32_t flags) {
  return libc_fnmatch_match(cstr(env, pattern), cstr(env, string), flags, true) ? 0 : 1;
}

// The pattern of 4, 8 or 16 bytes repeated over n bytes, the last copy cut short.
template <GuestSize Width>
void libc_memset_pattern(Environment& env, GuestAddr dst, GuestAddr pattern, GuestSize n) {
  auto p = env_memory(env).bytes(pattern, Width);
  // The pattern is copied out first, so a destination that overlaps it cannot change it midway.
  // With Width 4 and n = 6 the output takes pattern bytes 0, 1, 2, 3, 0, 1.
  uint8_t pat[Width];
  std::copy(p.begin(), p.end(), pat);
  auto out = env_memory(env).writable(dst, n);
  for (size_t i = 0; i < out.size(); i++) out[i] = pat[i % Width];
}

// strsep: the token at *stringp up to the first delimiter, which becomes a NUL; *stringp moves
// past it, or to NULL after the last token. NULL when *stringp is NULL.
GuestAddr libc_strsep(Environment& env, GuestAddr stringp, GuestAddr delimiters) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr start = mem.read_u32(stringp);
  if (!start) return 0;
  const std::string set(cstr(env, delimiters));
  std::string_view text = cstr(env, start);
  // Leading delimiters are not skipped, so "a,,b" split on "," gives "a", an empty token and "b".
  size_t cut = libc_span_length(text, set, false);
  if (cut == text.size()) {
    mem.write_u32(stringp, 0);
  } else {
    mem.write_u8(start + GuestAddr(cut), 0);
    mem.write_u32(stringp, start + GuestAddr(cut) + 1);
  }
  return start;
}

// stpncpy: strncpy that answers the end of what it copied (the first NUL written, or dst + n).
GuestAddr libc_stpncpy(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n) {
  const GuestSize len = bounded_length(env, src, n);
  env_memory(env).copy_within(src, dst, len);
  env_memory(env).fill(dst + len, 0, n - len);
  return dst + len;
}

// memccpy: copies up to and including the first byte c; the address after it, or NULL.
GuestAddr libc_memccpy(Environment& env, GuestAddr dst, GuestAddr src, int32_t c, GuestSize n) {
  const GuestMemory& mem = env_memory(env);
  // The loop below advances count in the same expression that reads the byte, so count already
  // includes the match. For "abc" and 'b' it ends at 2, and the result is dst + 2.
  GuestSize count = 0;
  bool found = false;
  while (count < n && !found) found = mem.read_u8(src + count++) == uint8_t(c);
  // Runs with or without a match; when c is missing, all n bytes are copied and the answer is 0.
  mem.copy_within(src, dst, count);
  return found ? dst + count : 0;
}

GuestAddr libc_memmem(Environment& env, GuestAddr big, GuestSize big_len, GuestAddr little, GuestSize little_len) {
  // The empty pattern is settled before either range is looked at, so it matches at big even when
  // big_len is 0.
  if (little_len == 0) return big;
  if (little_len > big_len) return 0;
  std::span<const uint8_t> b = env_memory(env).bytes(big, big_len), l = env_memory(env).bytes(little, little_len);
  auto it = std::search(b.begin(), b.end(), l.begin(), l.end());
  return it == b.end() ? 0 : big + GuestAddr(it - b.begin());
}

// The source comes before the destination here, the reverse of memcpy's order.
void libc_bcopy(Environment& env, GuestAddr src, GuestAddr dst, GuestSize n) { env_memory(env).copy_within(src, dst, n); }

// swab: each pair of bytes exchanged; an odd last byte is left alone.
void libc_swab(Environment& env, GuestAddr src, GuestAddr dst, int32_t n) {
  // The count is signed; zero, one and negative values do nothing, and must be stopped before the
  // conversion to unsigned.
  if (n <= 1) return;
  const GuestSize count = GuestSize(n) & ~1u;
  std::span<const uint8_t> from = env_memory(env).bytes(src, count);
  // The swap is done on a host copy, so src and dst may be the same buffer.
  std::vector<uint8_t> bytes(from.begin(), from.end());
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  env_memory(env).write_bytes(dst, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The first (ffs) or last (fls) set bit, counted from 1; 0 for no bit.
int32_t libc_ffs(Environment&, uint32_t v) { return v ? std::countr_zero(v) + 1 : 0; }
// For 0x18, with bits 3 and 4 set, there are 27 leading zeros, so fls gives 5, while ffs gives 4.
int32_t libc_fls(Environment&, uint32_t v) { return v ? 32 - std::countl_zero(v) : 0; }

}  // namespace

// Writes one byte more than bytes holds, for the NUL. In this file the text always arrives as a
// host copy, so it never shares bytes with dst.
void libc_write_string(Environment& env, GuestAddr dst, std::string_view bytes) {
  env_memory(env).write_cstr(dst, bytes);
}

// Walks pattern p and string s together, i and j being their positions, and calls itself only for
// '*'. The whole string must match, not just a prefix. segment_start tells whether s[j] opens the
// string or, with pathname, follows a matched '/'; only there does the period flag act.
bool libc_fnmatch_match(std::string_view p, std::string_view s, uint32_t flags, bool segment_start) {
  const bool noescape = flags & 1, pathname = flags & 2, period = flags & 4;
  size_t i = 0, j = 0;
  while (true) {
    // With the period flag, a '.' at a segment start is refused by '*', '?' and brackets and can
    // only be matched literally: "*" fails on ".git" but ".g*" matches.
    bool leading_period = period && segment_start && j < s.size() && s[j] == '.';
    if (i == p.size()) return j == s.size();
    char c = p[i];
    if (c == '*') {
      if (leading_period) return false;
      std::string_view rest = p.substr(i + 1);
      // Tries the rest of the pattern after the star has taken 0, 1, 2 and more characters. For
      // "a*c" on "abbc" the rest "c" is tried on "bbc", "bc" and "c". The star still sits at a
      // segment start only while it has taken nothing.
      for (size_t k = j;; k++) {
        if (libc_fnmatch_match(rest, s.substr(k), flags, k == j ? segment_start : false)) return true;
        if (k >= s.size() || (pathname && s[k] == '/')) return false;
      }
    }
    if (c == '?') {
      if (j >= s.size() || leading_period || (pathname && s[j] == '/')) return false;
      i++, j++;
      segment_start = false;
      continue;
    }
    if (c == '[') {
      size_t k = i + 1;
      bool negate = k < p.size() && (p[k] == '!' || p[k] == '^');
      if (negate) k++;
      // The search starts one past the first member, so a ']' in first place is a member and not
      // the end: "[]a]" accepts ']' or 'a'. Without a closing bracket the code falls through and
      // '[' is matched as an ordinary character.
      size_t close = p.find(']', k + 1 <= p.size() ? k + 1 : p.size());
      if (close != std::string_view::npos) {
        if (j >= s.size() || leading_period || (pathname && s[j] == '/')) return false;
        // Unsigned, so ranges reaching above 0x7F compare in byte order.
        uint8_t b = uint8_t(s[j]);
        bool in = false;
        for (size_t m = k; m < close;) {
          uint8_t lo = uint8_t(p[m]);
          // A '-' makes a range only with a member after it before the bracket closes; in "[a-]"
          // it stands for itself.
          if (m + 2 < close && p[m + 1] == '-') {
            if (b >= lo && b <= uint8_t(p[m + 2])) in = true;
            m += 3;
          } else {
            if (b == lo) in = true;
            m++;
          }
        }
        if (in == negate) return false;
        i = close + 1, j++;
        segment_start = false;
        continue;
      }
    }
    // Comes after the wildcard tests, so an escaped '*', '?' or '[' is compared literally. i moves
    // onto the escaped character, and the step at the end passes it. A backslash at the very end
    // of the pattern stands for itself.
    if (c == '\\' && !noescape && i + 1 < p.size()) c = p[++i];
    if (j >= s.size() || s[j] != c) return false;
    segment_start = pathname && c == '/';
    i++, j++;
  }
}

namespace {
// Several symbols share a function: strcoll is plain strcmp and so orders by byte value, and ffsl
// and flsl take the same 32-bit argument as ffs and fls. All entries are leaf; in stdlib's table
// the two without that mark, qsort and bsearch, are those that call the app's comparator.
constexpr HostFunctionEntry kStringTable[] = {
    {"___memcpy_chk", host_fn<&libc_memcpy_chk>, HostCallKind::leaf},
    {"___memmove_chk", host_fn<&libc_memcpy_chk>, HostCallKind::leaf},
    {"___memset_chk", host_fn<&libc_memset_chk>, HostCallKind::leaf},
    {"_bzero", host_fn<&libc_bzero>, HostCallKind::leaf},
    {"___bzero", host_fn<&libc_bzero>, HostCallKind::leaf},
    {"___strlcpy_chk", host_fn<&libc_strlcpy_chk>, HostCallKind::leaf},
    {"_bcmp", host_fn<&_memcmp>, HostCallKind::leaf},
    {"_memchr", host_fn<&libc_memchr>, HostCallKind::leaf},
    {"_strlen", host_fn<&libc_strlen>, HostCallKind::leaf},
    {"_strnlen", host_fn<&libc_strnlen>, HostCallKind::leaf},
    {"_strcmp", host_fn<&libc_strcmp>, HostCallKind::leaf},
    {"_strcoll", host_fn<&libc_strcmp>, HostCallKind::leaf},
    {"_strncmp", host_fn<&libc_strncmp>, HostCallKind::leaf},
    {"_strcasecmp", host_fn<&libc_strcasecmp>, HostCallKind::leaf},
    {"_strncasecmp", host_fn<&libc_strncasecmp>, HostCallKind::leaf},
    {"_strcpy", host_fn<&libc_strcpy>, HostCallKind::leaf},
    {"_stpcpy", host_fn<&libc_stpcpy>, HostCallKind::leaf},
    {"_strncpy", host_fn<&libc_strncpy>, HostCallKind::leaf},
    {"_strlcpy", host_fn<&libc_strlcpy>, HostCallKind::leaf},
    {"_strcat", host_fn<&libc_strcat>, HostCallKind::leaf},
    {"___strcat_chk", host_fn<&libc_strcat_chk>, HostCallKind::leaf},
    {"_strncat", host_fn<&libc_strncat>, HostCallKind::leaf},
    {"_strlcat", host_fn<&libc_strlcat>, HostCallKind::leaf},
    {"_strchr", host_fn<&libc_strchr>, HostCallKind::leaf},
    {"_strrchr", host_fn<&libc_strrchr>, HostCallKind::leaf},
    {"_strstr", host_fn<&libc_strstr>, HostCallKind::leaf},
    {"_strcasestr", host_fn<&libc_strcasestr>, HostCallKind::leaf},
    {"_strnstr", host_fn<&libc_strnstr>, HostCallKind::leaf},
    {"_strspn", host_fn<&libc_strspn>, HostCallKind::leaf},
    {"_strcspn", host_fn<&libc_strcspn>, HostCallKind::leaf},
    {"_strpbrk", host_fn<&libc_strpbrk>, HostCallKind::leaf},
    {"_strtok", host_fn<&libc_strtok>, HostCallKind::leaf},
    {"_strtok_r", host_fn<&libc_strtok_r>, HostCallKind::leaf},
    {"_strdup", host_fn<&libc_strdup>, HostCallKind::leaf},
    {"_strndup", host_fn<&libc_strndup>, HostCallKind::leaf},
    {"_strerror", host_fn<&libc_strerror>, HostCallKind::leaf},
    {"_strerror_r", host_fn<&libc_strerror_r>, HostCallKind::leaf},
    {"___strcpy_chk", host_fn<&libc_strcpy_chk>, HostCallKind::leaf},
    {"___strncpy_chk", host_fn<&libc_strncpy_chk>, HostCallKind::leaf},
    {"___strncat_chk", host_fn<&libc_strncat_chk>, HostCallKind::leaf},
    {"_fnmatch", host_fn<&libc_fnmatch>, HostCallKind::leaf},
    {"_memset_pattern4", host_fn<&libc_memset_pattern<4>>, HostCallKind::leaf},
    {"_memset_pattern8", host_fn<&libc_memset_pattern<8>>, HostCallKind::leaf},
    {"_memset_pattern16", host_fn<&libc_memset_pattern<16>>, HostCallKind::leaf},
    {"_strsep", host_fn<&libc_strsep>, HostCallKind::leaf},
    {"_stpncpy", host_fn<&libc_stpncpy>, HostCallKind::leaf},
    {"_memccpy", host_fn<&libc_memccpy>, HostCallKind::leaf},
    {"_memmem", host_fn<&libc_memmem>, HostCallKind::leaf},
    {"_bcopy", host_fn<&libc_bcopy>, HostCallKind::leaf},
    {"_swab", host_fn<&libc_swab>, HostCallKind::leaf},
    {"_index", host_fn<&libc_strchr>, HostCallKind::leaf},
    {"_rindex", host_fn<&libc_strrchr>, HostCallKind::leaf},
    {"_ffs", host_fn<&libc_ffs>, HostCallKind::leaf},
    {"_ffsl", host_fn<&libc_ffs>, HostCallKind::leaf},
    {"_fls", host_fn<&libc_fls>, HostCallKind::leaf},
    {"_flsl", host_fn<&libc_fls>, HostCallKind::leaf},
};
}  // namespace

// The span refers to a constant table with static lifetime, so it stays valid for the whole run.
std::span<const HostFunctionEntry> libc_string_functions() { return kStringTable; }

}  // namespace vh
