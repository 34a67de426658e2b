#include "runtime/libc/wide.h"

#include <map>
#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/libc/calendar.h"
#include "runtime/libc/ctype.h"
#include "runtime/libc/format.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/time.h"

namespace vh {

namespace {

constexpr int32_t kWeof = -1;
constexpr uint32_t kEilseq = 92;

struct WideState {
  std::map<GuestAddr, int32_t> orientation;                           // fwide's, by FILE
  std::map<GuestAddr, std::pair<GuestAddr, GuestSize>> line_buffers;  // fgetwln's block per FILE
  std::map<GuestAddr, std::string> locales;                            // newlocale's objects
  GuestAddr current_locale = 0;                                        // uselocale's; 0: the global one
  std::map<int32_t, GuestAddr> langinfo;                               // nl_langinfo's texts
};
WideState& wide_state(Environment& env) { return env_state<WideState>(env); }

GuestAddr current_stdin(Environment& env) {
  libc_standard_streams(env);
  return env_memory(env).read_u32(env_libc(env).std_stream_array);
}
GuestAddr current_stdout(Environment& env) {
  libc_standard_streams(env);
  return env_memory(env).read_u32(env_libc(env).std_stream_array + 4);
}

// ---- wide stdio ----

// One character from the stream's UTF-8 bytes: WEOF at the end, WEOF with EILSEQ for bytes that
// are no character (the bytes read stay read).
int32_t read_wide(Environment& env, StdioStream& s) {
  std::string bytes = libc_stream_read(s, 1);
  if (bytes.empty()) return kWeof;
  uint8_t lead = uint8_t(bytes[0]);
  size_t need = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  while (need != 0 && bytes.size() < need) {
    std::string next = libc_stream_read(s, 1);
    if (next.empty()) break;
    if ((uint8_t(next[0]) & 0xC0) != 0x80) {  // not a continuation: it belongs to what follows
      s.pushback.push_back(uint8_t(next[0]));
      s.eof = false;
      break;
    }
    bytes += next;
  }
  size_t i = 0;
  uint32_t cp = 0;
  if (need == 0 || bytes.size() != need || !utf8_next_valid(bytes, i, cp)) {
    libc_set_errno(env, kEilseq);
    s.error = true;
    return kWeof;
  }
  return int32_t(cp);
}

// A character's UTF-8 bytes; nothing for one that is not a scalar value.
std::string utf8_of(int32_t wc) {
  std::string out;
  if (wc >= 0 && utf8_is_scalar(uint32_t(wc))) utf8_append(out, uint32_t(wc));
  return out;
}

int32_t write_wide(Environment& env, int32_t wc, GuestAddr file) {
  std::string bytes = utf8_of(wc);
  if (bytes.empty()) {
    libc_set_errno(env, kEilseq);
    return kWeof;
  }
  return libc_stream_write(env, libc_stdio_stream(env, file), bytes) == bytes.size() ? wc : kWeof;
}

int32_t libc_fgetwc(Environment& env, GuestAddr file) { return read_wide(env, libc_stdio_stream(env, file)); }
int32_t libc_getwchar(Environment& env) { return libc_fgetwc(env, current_stdin(env)); }
int32_t libc_fputwc(Environment& env, int32_t wc, GuestAddr file) { return write_wide(env, wc, file); }
int32_t libc_putwchar(Environment& env, int32_t wc) { return write_wide(env, wc, current_stdout(env)); }

// ungetwc: the character's bytes go back, to be read first.
int32_t libc_ungetwc(Environment& env, int32_t wc, GuestAddr file) {
  StdioStream& s = libc_stdio_stream(env, file);
  std::string bytes = utf8_of(wc);
  if (wc == kWeof || bytes.empty()) return kWeof;
  for (size_t i = bytes.size(); i-- > 0;) s.pushback.push_back(uint8_t(bytes[i]));
  s.eof = false;
  return wc;
}

// fgetws: up to n - 1 characters, to and with a newline, then a NUL; NULL when nothing was read.
GuestAddr libc_fgetws(Environment& env, GuestAddr buffer, int32_t n, GuestAddr file) {
  if (n < 1) return 0;
  StdioStream& s = libc_stdio_stream(env, file);
  const GuestMemory& mem = env_memory(env);
  int32_t count = 0;
  while (count + 1 < n) {
    int32_t wc = read_wide(env, s);
    if (wc == kWeof) {
      if (s.error) return 0;
      break;
    }
    mem.write_u32(buffer + 4 * GuestAddr(count++), uint32_t(wc));
    if (wc == '\n') break;
  }
  if (count == 0) return 0;
  mem.write_u32(buffer + 4 * GuestAddr(count), 0);
  return buffer;
}

// fgetwln: the next line of characters with its newline, not NUL-terminated, in a block of the
// stream's own that the next call reuses; NULL at the end.
GuestAddr libc_fgetwln(Environment& env, GuestAddr file, GuestAddr length_out) {
  StdioStream& s = libc_stdio_stream(env, file);
  auto& [block, capacity] = wide_state(env).line_buffers[file];
  const GuestMemory& mem = env_memory(env);
  GuestHeap& heap = env_heap(env);
  uint32_t n = 0;
  for (int32_t wc; (wc = read_wide(env, s)) != kWeof;) {
    if (4 * uint64_t(n + 1) > capacity) {
      GuestSize grown = GuestSize(std::max<uint64_t>(256, std::min<uint64_t>(uint64_t(capacity) * 2, 0xFFFFFFF0u)));
      GuestAddr bigger = heap.alloc(grown);
      if (block) {
        mem.copy_within(block, bigger, 4 * n);
        heap.free(block);
      }
      block = bigger, capacity = grown;
    }
    mem.write_u32(block + 4 * n++, uint32_t(wc));
    if (wc == '\n') break;
  }
  if (n == 0) return 0;
  mem.write_u32(length_out, n);
  return block;
}

// fwide: a stream's orientation is set by the first call that asks for one and kept after.
int32_t libc_fwide(Environment& env, GuestAddr file, int32_t mode) {
  libc_stdio_stream(env, file);
  int32_t& o = wide_state(env).orientation[file];
  if (o == 0 && mode != 0) o = mode > 0 ? 1 : -1;
  return o;
}

// A wide string as UTF-8 (units that are no character as U+FFFD).
std::string wide_text(Environment& env, GuestAddr wide) {
  std::string out;
  const GuestMemory& mem = env_memory(env);
  for (GuestAddr a = wide;; a += 4) {
    uint32_t u = mem.read_u32(a);
    if (u == 0) break;
    utf8_append(out, u);
  }
  return out;
}

// The wide printf family: the format's text through the printf engine, the result's characters
// written to the stream as UTF-8; the count is of characters.
int32_t wide_print(Environment& env, GuestAddr file, GuestAddr wfmt, GuestVarArgs& args) {
  std::string out = libc_format_printf(env, wide_text(env, wfmt), args);
  if (libc_stream_write(env, libc_stdio_stream(env, file), out) != out.size()) return -1;
  return int32_t(utf8_decode(out).size());
}
int32_t libc_fwprintf(Environment& env, GuestAddr file, GuestAddr wfmt, GuestVarArgs args) {
  return wide_print(env, file, wfmt, args);
}
int32_t libc_wprintf(Environment& env, GuestAddr wfmt, GuestVarArgs args) {
  return wide_print(env, current_stdout(env), wfmt, args);
}
int32_t libc_vfwprintf(Environment& env, GuestAddr file, GuestAddr wfmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return wide_print(env, file, wfmt, args);
}
int32_t libc_vwprintf(Environment& env, GuestAddr wfmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return wide_print(env, current_stdout(env), wfmt, args);
}

// ---- whole-string conversions ----

// wcsrtombs and wcsnrtombs: at most max_chars characters of *src as UTF-8 into dst (at most len
// bytes, never half a character), *src moved past them (NULL once the NUL was stored); without
// dst only the count, *src untouched. EILSEQ for a unit that is no character.
uint32_t to_multibyte(Environment& env, GuestAddr dst, GuestAddr srcp, uint64_t max_chars, uint32_t len) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr src = mem.read_u32(srcp);
  uint64_t written = 0;
  for (uint64_t k = 0; k < max_chars; k++) {
    GuestAddr at = src + GuestAddr(4 * k);
    uint32_t u = mem.read_u32(at);
    if (u == 0) {
      if (dst) {
        if (written >= len) break;
        mem.write_u8(GuestAddr(dst + written), 0);
        mem.write_u32(srcp, 0);
      }
      return uint32_t(written);
    }
    if (!utf8_is_scalar(u)) {
      if (dst) mem.write_u32(srcp, at);
      libc_set_errno(env, kEilseq);
      return 0xFFFFFFFFu;
    }
    std::string bytes;
    utf8_append(bytes, u);
    if (dst) {
      if (written + bytes.size() > len) {
        mem.write_u32(srcp, at);
        return uint32_t(written);
      }
      mem.write_bytes(GuestAddr(dst + written), bytes);
    }
    written += bytes.size();
  }
  if (dst) mem.write_u32(srcp, src + GuestAddr(4 * std::min<uint64_t>(max_chars, 0x3FFFFFFF)));
  return uint32_t(written);
}
uint32_t libc_wcsrtombs(Environment& env, GuestAddr dst, GuestAddr srcp, uint32_t len, GuestAddr) {
  return to_multibyte(env, dst, srcp, UINT64_MAX, len);
}
uint32_t libc_wcsnrtombs(Environment& env, GuestAddr dst, GuestAddr srcp, uint32_t nwc, uint32_t len, GuestAddr) {
  return to_multibyte(env, dst, srcp, nwc, len);
}

// mbsrtowcs and mbsnrtowcs: the UTF-8 of *src (at most max_bytes of it) as characters into dst
// (at most len), *src moved as above; a sequence cut by max_bytes is left for the next call.
uint32_t to_wide(Environment& env, GuestAddr dst, GuestAddr srcp, uint64_t max_bytes, uint32_t len) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr src = mem.read_u32(srcp);
  uint64_t at = 0;
  uint32_t count = 0;
  while (!dst || count < len) {
    if (at >= max_bytes) break;
    uint8_t lead = mem.read_u8(GuestAddr(src + at));
    if (lead == 0) {
      if (dst) {
        mem.write_u32(dst + 4 * count, 0);
        mem.write_u32(srcp, 0);
      }
      return count;
    }
    size_t need = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (need > 1 && at + need > max_bytes) break;
    std::string bytes;
    for (size_t i = 0; i < need; i++) {
      uint8_t b = mem.read_u8(GuestAddr(src + at + i));
      bytes.push_back(char(b));
      if (b == 0) break;
    }
    size_t i = 0;
    uint32_t cp = 0;
    if (need == 0 || bytes.size() != need || !utf8_next_valid(bytes, i, cp)) {
      if (dst) mem.write_u32(srcp, GuestAddr(src + at));
      libc_set_errno(env, kEilseq);
      return 0xFFFFFFFFu;
    }
    if (dst) mem.write_u32(dst + 4 * count, cp);
    count++;
    at += need;
  }
  if (dst) mem.write_u32(srcp, GuestAddr(src + at));
  return count;
}
uint32_t libc_mbsrtowcs(Environment& env, GuestAddr dst, GuestAddr srcp, uint32_t len, GuestAddr) {
  return to_wide(env, dst, srcp, UINT64_MAX, len);
}
uint32_t libc_mbsnrtowcs(Environment& env, GuestAddr dst, GuestAddr srcp, uint32_t nms, uint32_t len, GuestAddr) {
  return to_wide(env, dst, srcp, nms, len);
}

// wcstok: the next token of s (or of the saved position) between delimiters, cut in place.
GuestAddr libc_wcstok(Environment& env, GuestAddr s, GuestAddr delim, GuestAddr saved) {
  const GuestMemory& mem = env_memory(env);
  if (s == 0) s = mem.read_u32(saved);
  if (s == 0) return 0;
  std::vector<uint32_t> delims;
  for (GuestAddr d = delim;; d += 4) {
    uint32_t u = mem.read_u32(d);
    if (u == 0) break;
    delims.push_back(u);
  }
  auto is_delim = [&](uint32_t u) { return std::find(delims.begin(), delims.end(), u) != delims.end(); };
  while (mem.read_u32(s) != 0 && is_delim(mem.read_u32(s))) s += 4;
  if (mem.read_u32(s) == 0) {
    mem.write_u32(saved, 0);
    return 0;
  }
  GuestAddr end = s;
  while (mem.read_u32(end) != 0 && !is_delim(mem.read_u32(end))) end += 4;
  if (mem.read_u32(end) != 0) {
    mem.write_u32(end, 0);
    mem.write_u32(saved, end + 4);
  } else {
    mem.write_u32(saved, 0);
  }
  return s;
}

// wcsftime: strftime's text of the wide format, as characters; 0 when it and its NUL pass max.
uint32_t libc_wcsftime(Environment& env, GuestAddr out, uint32_t max, GuestAddr wfmt, GuestAddr at) {
  const GuestMemory& mem = env_memory(env);
  LibcTm tm = libc_read_tm(env, at);
  std::string zone = tm.zone ? mem.read_cstring(tm.zone) : std::string("UTC");
  // A character takes at least one byte, so a text longer than 4 * max bytes cannot fit.
  std::vector<uint32_t> chars = utf8_decode(libc_strftime_text(wide_text(env, wfmt), tm, zone, 4 * size_t(max)));
  if (chars.size() + 1 > max) return 0;
  for (size_t i = 0; i < chars.size(); i++) mem.write_u32(out + 4 * GuestAddr(i), chars[i]);
  mem.write_u32(out + 4 * GuestAddr(chars.size()), 0);
  return uint32_t(chars.size());
}

// wcsxfrm and strxfrm: the C locale collates by code, so the transformed text is the text; the
// length of the whole, with as much of it and a NUL as n holds when n exceeds it.
uint32_t libc_wcsxfrm(Environment& env, GuestAddr dst, GuestAddr src, uint32_t n) {
  const GuestMemory& mem = env_memory(env);
  uint32_t len = 0;
  while (mem.read_u32(src + 4 * len) != 0) len++;
  if (n > len) mem.copy_within(src, dst, 4 * (len + 1));
  return len;
}
uint32_t libc_strxfrm(Environment& env, GuestAddr dst, GuestAddr src, uint32_t n) {
  const GuestMemory& mem = env_memory(env);
  std::string_view s = mem.cstr_bytes(src);
  if (n > s.size()) mem.write_cstr(dst, std::string(s));
  return uint32_t(s.size());
}

// ---- named classes and mappings ----

// wctype's handles are the class masks of the rune table, the BSD classes' among them: a
// character is a rune when it has any class, the C locale knows no ideograms, phonograms or
// specials, and numbers are its digits.
constexpr uint32_t kCtypeIdeogram = 0x80000, kCtypeSpecial = 0x100000, kCtypePhonogram = 0x200000,
                   kCtypeRune = 0xFFFFFFF0;

uint32_t libc_wctype(Environment& env, GuestAddr name) {
  static constexpr std::pair<std::string_view, uint32_t> kNames[] = {
      {"alnum", kCtypeAlpha | kCtypeDigit}, {"alpha", kCtypeAlpha},   {"blank", kCtypeBlank},
      {"cntrl", kCtypeControl},             {"digit", kCtypeDigit},   {"graph", kCtypeGraph},
      {"lower", kCtypeLower},               {"print", kCtypePrint},   {"punct", kCtypePunct},
      {"space", kCtypeSpace},               {"upper", kCtypeUpper},   {"xdigit", kCtypeHex},
      {"ideogram", kCtypeIdeogram},         {"special", kCtypeSpecial}, {"phonogram", kCtypePhonogram},
      {"rune", kCtypeRune}};
  std::string_view n = env_memory(env).cstr_bytes(name);
  for (auto [text, mask] : kNames)
    if (text == n) return mask;
  return 0;
}

int32_t has_class(int32_t c, uint32_t mask) { return c >= 0 && (libc_ctype_class_bits(uint32_t(c)) & mask) ? 1 : 0; }
int32_t libc_iswctype(Environment&, int32_t c, uint32_t mask) { return has_class(c, mask); }
template <uint32_t Mask>
int32_t rune_class(Environment&, int32_t c) { return has_class(c, Mask); }

int32_t to_lower(int32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
int32_t to_upper(int32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// wctrans's handles: 1 for "tolower", 2 for "toupper", 0 (with EINVAL) for other names.
uint32_t libc_wctrans(Environment& env, GuestAddr name) {
  std::string_view n = env_memory(env).cstr_bytes(name);
  if (n == "tolower") return 1;
  if (n == "toupper") return 2;
  libc_set_errno(env, kEinval);
  return 0;
}
int32_t libc_towctrans(Environment& env, int32_t c, uint32_t handle) {
  if (handle == 1) return to_lower(c);
  if (handle == 2) return to_upper(c);
  libc_set_errno(env, kEinval);
  return c;
}

// ---- locale objects: only the C locale, under "C", "POSIX" or "" ----

constexpr GuestAddr kGlobalLocale = 0xFFFFFFFF;  // LC_GLOBAL_LOCALE

bool c_locale_name(std::string_view n) { return n.empty() || n == "C" || n == "POSIX"; }

GuestAddr make_locale(Environment& env) {
  GuestAddr l = env_heap(env).alloc(16);
  wide_state(env).locales[l] = "C";
  return l;
}
bool known_locale(Environment& env, GuestAddr l) { return l == 0 || l == kGlobalLocale || wide_state(env).locales.count(l); }

GuestAddr libc_newlocale(Environment& env, int32_t, GuestAddr name, GuestAddr base) {
  if (name == 0 || !c_locale_name(env_memory(env).cstr_bytes(name)) || !known_locale(env, base)) {
    libc_set_errno(env, name == 0 ? kEinval : kEnoent);
    return 0;
  }
  // The base is reused, as newlocale may; with no base or the global one a new object.
  if (base != 0 && base != kGlobalLocale) return base;
  return make_locale(env);
}
GuestAddr libc_duplocale(Environment& env, GuestAddr l) {
  if (!known_locale(env, l) || l == 0) {
    libc_set_errno(env, kEinval);
    return 0;
  }
  return make_locale(env);
}
int32_t libc_freelocale(Environment& env, GuestAddr l) {
  WideState& st = wide_state(env);
  if (!st.locales.erase(l)) {
    libc_set_errno(env, kEinval);
    return -1;
  }
  if (st.current_locale == l) st.current_locale = 0;
  env_heap(env).free(l);
  return 0;
}
// uselocale: the locale in use (the global one until a call sets another), set to l unless l is
// NULL. The process has one: the threads share it.
GuestAddr libc_uselocale(Environment& env, GuestAddr l) {
  WideState& st = wide_state(env);
  GuestAddr before = st.current_locale ? st.current_locale : kGlobalLocale;
  if (l == 0) return before;
  if (!known_locale(env, l)) {
    libc_set_errno(env, kEinval);
    return 0;
  }
  st.current_locale = l == kGlobalLocale ? 0 : l;
  return before;
}

// A text of the static data region, made once per key.
GuestAddr static_text(Environment& env, int32_t key, std::string_view text) {
  GuestAddr& a = wide_state(env).langinfo[key];
  if (!a) {
    a = mem_static_alloc(env, GuestSize(text.size() + 1));
    env_memory(env).write_cstr(a, text);
  }
  return a;
}
GuestAddr libc_querylocale(Environment& env, int32_t, GuestAddr l) {
  if (!known_locale(env, l)) return 0;
  return static_text(env, -1, "C");
}

// nl_langinfo of the C locale, by the item numbers of <langinfo.h>; "" for an unknown item.
GuestAddr libc_nl_langinfo(Environment& env, int32_t item) {
  static constexpr std::string_view kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
  std::string text;
  if (item == 0) text = "UTF-8";
  else if (item == 1) text = "%a %b %e %H:%M:%S %Y";
  else if (item == 2) text = "%m/%d/%y";
  else if (item == 3) text = "%H:%M:%S";
  else if (item == 4) text = "%I:%M:%S %p";
  else if (item == 5) text = "AM";
  else if (item == 6) text = "PM";
  else if (item >= 7 && item <= 13) text = kDays[item - 7];
  else if (item >= 14 && item <= 20) text = kDays[item - 14].substr(0, 3);
  else if (item >= 21 && item <= 32) text = kMonths[item - 21];
  else if (item >= 33 && item <= 44) text = kMonths[item - 33].substr(0, 3);
  else if (item == 50) text = ".";
  else if (item == 52) text = "^[yY]";
  else if (item == 53) text = "^[nN]";
  else if (item == 54) text = "yes";
  else if (item == 55) text = "no";
  else if (item == 57) text = "md";
  return static_text(env, item >= 0 && item <= 57 ? item : 58, text);
}

constexpr HostFunctionEntry kWide[] = {
    {"_fgetwc", host_fn<&libc_fgetwc>},
    {"_getwc", host_fn<&libc_fgetwc>},
    {"_getwchar", host_fn<&libc_getwchar>},
    {"_fputwc", host_fn<&libc_fputwc>},
    {"_putwc", host_fn<&libc_fputwc>},
    {"_putwchar", host_fn<&libc_putwchar>},
    {"_ungetwc", host_fn<&libc_ungetwc>},
    {"_fgetws", host_fn<&libc_fgetws>},
    {"_fgetwln", host_fn<&libc_fgetwln>},
    {"_fwide", host_fn<&libc_fwide>},
    {"_fwprintf", host_fn<&libc_fwprintf>},
    {"_wprintf", host_fn<&libc_wprintf>},
    {"_vfwprintf", host_fn<&libc_vfwprintf>},
    {"_vwprintf", host_fn<&libc_vwprintf>},
    {"_wcsrtombs", host_fn<&libc_wcsrtombs>},
    {"_wcsnrtombs", host_fn<&libc_wcsnrtombs>},
    {"_mbsrtowcs", host_fn<&libc_mbsrtowcs>},
    {"_mbsnrtowcs", host_fn<&libc_mbsnrtowcs>},
    {"_wcstok", host_fn<&libc_wcstok>},
    {"_wcsftime", host_fn<&libc_wcsftime>},
    {"_wcsxfrm", host_fn<&libc_wcsxfrm>},
    {"_strxfrm", host_fn<&libc_strxfrm>},
    {"_wctype", host_fn<&libc_wctype>, HostCallKind::leaf},
    {"_iswctype", host_fn<&libc_iswctype>, HostCallKind::leaf},
    {"_wctrans", host_fn<&libc_wctrans>, HostCallKind::leaf},
    {"_towctrans", host_fn<&libc_towctrans>, HostCallKind::leaf},
    {"_iswhexnumber", host_fn<&rune_class<kCtypeHex>>, HostCallKind::leaf},
    {"_iswideogram", host_fn<&rune_class<kCtypeIdeogram>>, HostCallKind::leaf},
    {"_iswnumber", host_fn<&rune_class<kCtypeDigit>>, HostCallKind::leaf},
    {"_iswphonogram", host_fn<&rune_class<kCtypePhonogram>>, HostCallKind::leaf},
    {"_iswrune", host_fn<&rune_class<kCtypeRune>>, HostCallKind::leaf},
    {"_iswspecial", host_fn<&rune_class<kCtypeSpecial>>, HostCallKind::leaf},
    {"_isideogram", host_fn<&rune_class<kCtypeIdeogram>>, HostCallKind::leaf},
    {"_isphonogram", host_fn<&rune_class<kCtypePhonogram>>, HostCallKind::leaf},
    {"_isrune", host_fn<&rune_class<kCtypeRune>>, HostCallKind::leaf},
    {"_isspecial", host_fn<&rune_class<kCtypeSpecial>>, HostCallKind::leaf},
    {"_newlocale", host_fn<&libc_newlocale>},
    {"_duplocale", host_fn<&libc_duplocale>},
    {"_freelocale", host_fn<&libc_freelocale>},
    {"_uselocale", host_fn<&libc_uselocale>},
    {"_querylocale", host_fn<&libc_querylocale>},
    {"_nl_langinfo", host_fn<&libc_nl_langinfo>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_wide_functions() { return kWide; }

}  // namespace vh
