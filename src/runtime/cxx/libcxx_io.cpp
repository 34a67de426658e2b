#include "runtime/cxx/libcxx_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/cxx/call_virtual.h"
#include "runtime/cxx/exception.h"
#include "runtime/cxx/libcxx.h"
#include "runtime/cxx/stdexcept.h"
#include "runtime/cxx/typeinfo.h"
#include "runtime/libc/ctype.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/stdio.h"
#include "common/text.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/unwind.h"

namespace vh {

LlvmCxxState& env_llvm_cxx(Environment& env) { return env_state<LlvmCxxState>(env); }

GuestAddr cxx_named_trampoline(Environment& env, std::string_view name, HostFn function) {
  auto& known = env_llvm_cxx(env).trampolines;
  if (auto it = known.find(name); it != known.end()) return it->second;
  GuestAddr t = dyld_trampoline_address(dyld_register_host_trampoline(env, name, function));
  known.emplace(std::string(name), t);
  return t;
}

namespace {

constexpr uint32_t kEof = 0xFFFFFFFF;

GuestAddr static_words(Environment& env, std::initializer_list<uint32_t> words) {
  GuestAddr a = mem_static_alloc(env, GuestSize(4 * words.size()));
  uint32_t i = 0;
  for (uint32_t w : words) env_memory(env).write_u32(a + 4 * i++, w);
  return a;
}

// ---- the classic locale ----

GuestAddr classic(Environment& env) {
  GuestAddr& record = env_llvm_cxx(env).classic;
  if (!record) {
    GuestAddr name = mem_static_alloc(env, 2);
    env_memory(env).write_cstr(name, "C");
    record = static_words(env, {1, name});
  }
  return record;
}

struct FacetKind {
  const char* name;
  uint32_t bytes;
  const char* id_symbol;
};
constexpr FacetKind kKinds[kLlvmFacetKinds] = {
    {"ctype<char>", 16, "__ZNSt3__15ctypeIcE2idE"},
    {"ctype<wchar_t>", 8, "__ZNSt3__15ctypeIwE2idE"},
    {"numpunct<char>", 24, "__ZNSt3__18numpunctIcE2idE"},
    {"numpunct<wchar_t>", 28, "__ZNSt3__18numpunctIwE2idE"},
    {"codecvt<char,char,mbstate_t>", 8, "__ZNSt3__17codecvtIcc11__mbstate_tE2idE"},
    {"collate<char>", 8, "__ZNSt3__17collateIcE2idE"},
};

template <uint32_t K>
GuestAddr locale_id(Environment& env) {
  LlvmCxxState& st = env_llvm_cxx(env);
  if (!st.ids[K]) {
    st.ids[K] = static_words(env, {0, 0});
    st.id_kinds[st.ids[K]] = K;
  }
  return st.ids[K];
}

[[noreturn]] void facet_lost(Environment& env, GuestAddr self) {
  env_guest_crash(env, "a facet of the classic std::__1::locale (" + hex_text(self) +
                           ") lost its last reference; classic facets are never freed");
}

uint32_t ascii_upper(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }
uint32_t ascii_lower(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }
uint32_t class_bits(uint32_t c) { return c < 128 ? libc_ctype_class_bits(c) : 0; }

// ctype<char>
uint32_t c_toupper(Environment&, GuestAddr, uint32_t c) { return ascii_upper(c & 0xFF); }
uint32_t c_tolower(Environment&, GuestAddr, uint32_t c) { return ascii_lower(c & 0xFF); }
template <uint32_t (*F)(uint32_t)>
GuestAddr c_case_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi) {
  if (hi > lo)
    for (uint8_t& b : env_memory(env).writable(lo, hi - lo)) b = uint8_t(F(b));
  return hi;
}
uint32_t c_widen(Environment&, GuestAddr, uint32_t c) { return c & 0xFF; }
GuestAddr c_widen_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi, GuestAddr to) {
  if (hi > lo) env_memory(env).copy_within(lo, to, hi - lo);
  return hi;
}
uint32_t c_narrow(Environment&, GuestAddr, uint32_t c, uint32_t) { return c & 0xFF; }
GuestAddr c_narrow_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi, uint32_t, GuestAddr to) {
  if (hi > lo) env_memory(env).copy_within(lo, to, hi - lo);
  return hi;
}
// ctype<wchar_t>: units as 32-bit words over [lo, hi)
uint32_t units_in(GuestAddr lo, GuestAddr hi) { return hi > lo ? (hi - lo) / 4 : 0; }
uint32_t w_is(Environment&, GuestAddr, uint32_t mask, uint32_t c) { return (mask & class_bits(c)) != 0; }
GuestAddr w_is_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi, GuestAddr vec) {
  for (uint32_t i = 0; i < units_in(lo, hi); i++) env_memory(env).write_u32(vec + 4 * i, class_bits(env_memory(env).read_u32(lo + 4 * i)));
  return hi;
}
template <bool Want>
GuestAddr w_scan(Environment& env, GuestAddr, uint32_t mask, GuestAddr lo, GuestAddr hi) {
  for (uint32_t i = 0; i < units_in(lo, hi); i++)
    if (((mask & class_bits(env_memory(env).read_u32(lo + 4 * i))) != 0) == Want) return lo + 4 * i;
  return hi;
}
uint32_t w_toupper(Environment&, GuestAddr, uint32_t c) { return ascii_upper(c); }
uint32_t w_tolower(Environment&, GuestAddr, uint32_t c) { return ascii_lower(c); }
template <uint32_t (*F)(uint32_t)>
GuestAddr w_case_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi) {
  for (uint32_t i = 0; i < units_in(lo, hi); i++) env_memory(env).write_u32(lo + 4 * i, F(env_memory(env).read_u32(lo + 4 * i)));
  return hi;
}
uint32_t wide_of(uint32_t byte) { return (byte & 0xFF) == 0xFF ? kEof : byte & 0xFF; }
uint32_t w_widen(Environment&, GuestAddr, uint32_t c) { return wide_of(c); }
GuestAddr w_widen_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi, GuestAddr to) {
  if (hi <= lo) return hi;
  std::span<const uint8_t> src = env_memory(env).bytes(lo, hi - lo);
  std::vector<uint8_t> bytes(src.begin(), src.end());
  for (size_t i = 0; i < bytes.size(); i++) env_memory(env).write_u32(to + GuestAddr(4 * i), wide_of(bytes[i]));
  return hi;
}
uint32_t w_narrow(Environment&, GuestAddr, uint32_t c, uint32_t dflt) { return c < 256 ? c : dflt & 0xFF; }
GuestAddr w_narrow_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi, uint32_t dflt, GuestAddr to) {
  std::vector<uint8_t> out(units_in(lo, hi));
  for (size_t i = 0; i < out.size(); i++) {
    uint32_t c = env_memory(env).read_u32(lo + GuestAddr(4 * i));
    out[i] = uint8_t(c < 256 ? c : dflt);
  }
  env_memory(env).write_bytes(to, out);
  return hi;
}
// numpunct
uint32_t np_point(Environment&, GuestAddr) { return '.'; }
uint32_t np_sep(Environment&, GuestAddr) { return ','; }
template <uint32_t CS>
std::string units_of(std::string_view text) {
  std::string out;
  for (char c : text) {
    out.push_back(c);
    if (CS == 4) out.append(3, '\0');
  }
  return out;
}
template <uint32_t CS, const char* Text>
GuestAddr np_text(Environment& env, GuestAddr result, GuestAddr) {
  cxx_sso_init(env, result, CS, units_of<CS>(Text));
  return result;
}
constexpr char kEmpty[] = "", kTrue[] = "true", kFalse[] = "false";
// codecvt<char>
uint32_t cv_convert(Environment& env, GuestAddr, GuestAddr, GuestAddr from, GuestAddr, GuestAddr from_next,
                    GuestAddr to, GuestAddr, GuestAddr to_next) {
  env_memory(env).write_u32(from_next, from);
  env_memory(env).write_u32(to_next, to);
  return 3;
}
uint32_t cv_unshift(Environment& env, GuestAddr, GuestAddr, GuestAddr to, GuestAddr, GuestAddr to_next) {
  env_memory(env).write_u32(to_next, to);
  return 3;
}
uint32_t cv_length(Environment&, GuestAddr, GuestAddr, GuestAddr from, GuestAddr end, uint32_t max) {
  return end < from ? 0 : std::min(max, end - from);
}
// collate<char>
std::string range_bytes(Environment& env, GuestAddr lo, GuestAddr hi) {
  if (hi <= lo) return {};
  std::span<const uint8_t> b = env_memory(env).bytes(lo, hi - lo);
  return std::string(b.begin(), b.end());
}
int32_t co_compare(Environment& env, GuestAddr, GuestAddr lo1, GuestAddr hi1, GuestAddr lo2, GuestAddr hi2) {
  std::string a = range_bytes(env, lo1, hi1), b = range_bytes(env, lo2, hi2);
  for (size_t i = 0; i < std::min(a.size(), b.size()); i++)
    if (a[i] != b[i]) return int8_t(a[i]) < int8_t(b[i]) ? -1 : 1;
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
GuestAddr co_transform(Environment& env, GuestAddr result, GuestAddr, GuestAddr lo, GuestAddr hi) {
  cxx_sso_init(env, result, 1, range_bytes(env, lo, hi));
  return result;
}
uint32_t co_hash(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi) {
  uint32_t h = 0;
  for (char c : range_bytes(env, lo, hi)) {
    h = (h << 4) + uint32_t(int32_t(int8_t(c)));
    uint32_t g = h & 0xF0000000u;
    h ^= g | (g >> 24);
  }
  return h;
}

struct Slot {
  const char* name;
  HostFn fn;
};
void facet_delete(Environment& env, GuestAddr self) { facet_lost(env, self); }
void facet_zero_shared(Environment& env, GuestAddr self) { facet_lost(env, self); }

std::vector<Slot> facet_slots(uint32_t kind) {
  switch (kind) {
    case 0:
      return {{"ctype<char>::do_toupper(char)", host_fn<&c_toupper>},
              {"ctype<char>::do_toupper(char*,const char*)", host_fn<&c_case_range<&ascii_upper>>},
              {"ctype<char>::do_tolower(char)", host_fn<&c_tolower>},
              {"ctype<char>::do_tolower(char*,const char*)", host_fn<&c_case_range<&ascii_lower>>},
              {"ctype<char>::do_widen(char)", host_fn<&c_widen>},
              {"ctype<char>::do_widen(range)", host_fn<&c_widen_range>},
              {"ctype<char>::do_narrow(char,char)", host_fn<&c_narrow>},
              {"ctype<char>::do_narrow(range)", host_fn<&c_narrow_range>}};
    case 1:
      return {{"ctype<wchar_t>::do_is(mask,wchar_t)", host_fn<&w_is>},
              {"ctype<wchar_t>::do_is(range)", host_fn<&w_is_range>},
              {"ctype<wchar_t>::do_scan_is", host_fn<&w_scan<true>>},
              {"ctype<wchar_t>::do_scan_not", host_fn<&w_scan<false>>},
              {"ctype<wchar_t>::do_toupper(wchar_t)", host_fn<&w_toupper>},
              {"ctype<wchar_t>::do_toupper(range)", host_fn<&w_case_range<&ascii_upper>>},
              {"ctype<wchar_t>::do_tolower(wchar_t)", host_fn<&w_tolower>},
              {"ctype<wchar_t>::do_tolower(range)", host_fn<&w_case_range<&ascii_lower>>},
              {"ctype<wchar_t>::do_widen(char)", host_fn<&w_widen>},
              {"ctype<wchar_t>::do_widen(range)", host_fn<&w_widen_range>},
              {"ctype<wchar_t>::do_narrow(wchar_t,char)", host_fn<&w_narrow>},
              {"ctype<wchar_t>::do_narrow(range)", host_fn<&w_narrow_range>}};
    case 2:
      return {{"numpunct<char>::do_decimal_point", host_fn<&np_point>},
              {"numpunct<char>::do_thousands_sep", host_fn<&np_sep>},
              {"numpunct<char>::do_grouping", host_fn<&np_text<1, kEmpty>>},
              {"numpunct<char>::do_truename", host_fn<&np_text<1, kTrue>>},
              {"numpunct<char>::do_falsename", host_fn<&np_text<1, kFalse>>}};
    case 3:
      return {{"numpunct<wchar_t>::do_decimal_point", host_fn<&np_point>},
              {"numpunct<wchar_t>::do_thousands_sep", host_fn<&np_sep>},
              {"numpunct<wchar_t>::do_grouping", host_fn<&np_text<1, kEmpty>>},
              {"numpunct<wchar_t>::do_truename", host_fn<&np_text<4, kTrue>>},
              {"numpunct<wchar_t>::do_falsename", host_fn<&np_text<4, kFalse>>}};
    case 4:
      return {{"codecvt<char>::do_out", host_fn<&cv_convert>},
              {"codecvt<char>::do_in", host_fn<&cv_convert>},
              {"codecvt<char>::do_unshift", host_fn<&cv_unshift>},
              {"codecvt<char>::do_encoding", host_stub_return_yes},
              {"codecvt<char>::do_always_noconv", host_stub_return_yes},
              {"codecvt<char>::do_length", host_fn<&cv_length>},
              {"codecvt<char>::do_max_length", host_stub_return_yes}};
    default:
      return {{"collate<char>::do_compare", host_fn<&co_compare>},
              {"collate<char>::do_transform", host_fn<&co_transform>},
              {"collate<char>::do_hash", host_fn<&co_hash>}};
  }
}

GuestAddr facet_vtable(Environment& env, uint32_t kind) {
  auto& vts = env_llvm_cxx(env).vtables;
  if (auto it = vts.find(std::string_view(kKinds[kind].name)); it != vts.end()) return it->second;
  std::vector<uint32_t> words = {0, 0,
                                 cxx_named_trampoline(env, "std::__1::locale::facet::~facet()", host_stub_return_self),
                                 cxx_named_trampoline(env, "std::__1::locale::facet::~facet() deleting",
                                                      host_fn<&facet_delete>),
                                 cxx_named_trampoline(env, "std::__1::locale::facet::__on_zero_shared()",
                                                      host_fn<&facet_zero_shared>)};
  for (const Slot& s : facet_slots(kind)) words.push_back(cxx_named_trampoline(env, s.name, s.fn));
  GuestAddr vt = mem_static_alloc(env, GuestSize(4 * words.size()));
  for (size_t i = 0; i < words.size(); i++) env_memory(env).write_u32(vt + GuestAddr(4 * i), words[i]);
  vts.emplace(kKinds[kind].name, vt);
  return vt;
}

GuestAddr facet(Environment& env, uint32_t kind) {
  LlvmCxxState& st = env_llvm_cxx(env);
  if (st.facets[kind]) return st.facets[kind];
  GuestAddr vt = facet_vtable(env, kind);
  const GuestMemory& mem = env_memory(env);
  GuestAddr f = mem_static_alloc(env, kKinds[kind].bytes);
  mem.fill(f, 0, kKinds[kind].bytes);
  mem.write_u32(f, vt + 8);
  if (kind == 0) {
    mem.write_u32(f + 8, libc_default_rune_locale(env) + 52);
  } else if (kind == 2) {
    mem.write_u8(f + 8, '.');
    mem.write_u8(f + 9, ',');
  } else if (kind == 3) {
    mem.write_u32(f + 8, '.');
    mem.write_u32(f + 12, ',');
  }
  st.facets[kind] = f;
  return f;
}

GuestAddr locale_default(Environment& env, GuestAddr self) {
  env_memory(env).write_u32(self, classic(env));
  return self;
}
GuestAddr locale_named(Environment& env, GuestAddr self, GuestAddr name) {
  if (!name) cxx_throw_std_exception(env, "St13runtime_error", "locale constructed with null");
  std::string text(env_memory(env).cstr_bytes(name));
  if (!text.empty() && text != "C" && text != "POSIX")
    env_guest_crash(env, "std::__1::locale(\"" + utf8_lossy(text) +
                             "\"): named locales other than C/POSIX are not implemented");
  return locale_default(env, self);
}
GuestAddr locale_copy(Environment& env, GuestAddr self, GuestAddr other) {
  env_memory(env).write_u32(self, env_memory(env).read_u32(other));
  return self;
}
uint32_t locale_has_facet(Environment& env, GuestAddr, GuestAddr id) {
  return env_llvm_cxx(env).id_kinds.count(id) ? 1 : 0;
}
GuestAddr locale_use_facet(Environment& env, GuestAddr, GuestAddr id) {
  auto& kinds = env_llvm_cxx(env).id_kinds;
  auto it = kinds.find(id);
  if (it == kinds.end()) {
    GuestAddr object = env_heap(env).alloc(4);
    env_memory(env).write_u32(object, cxx_std_exception_vtable(env, "St8bad_cast") + 8);
    cxx_throw_object(env, object, cxx_typeinfo_for_name(env, "St8bad_cast"), 0);
  }
  return facet(env, it->second);
}

// ---- ios_base / basic_ios ----

constexpr GuestAddr kFlags = 4, kPrecision = 8, kWidth = 12, kState = 16, kExceptions = 20, kBuffer = 24,
                    kLocale = 28, kTie = 72, kFill = 76;
constexpr uint32_t kBad = 1, kEofBit = 2, kFail = 4;
constexpr uint32_t kBoolalpha = 0x1, kFixed = 0x4, kHex = 0x8, kInternal = 0x10, kLeft = 0x20, kOct = 0x40,
                   kScientific = 0x100, kShowbase = 0x200, kShowpoint = 0x400, kShowpos = 0x800, kSkipws = 0x1000,
                   kUnitbuf = 0x2000, kUppercase = 0x4000, kAdjust = 0xB0, kBase = 0x4A, kFloat = 0x104;
// streambuf fields
constexpr GuestAddr kGptr = 12, kEgptr = 16, kPptr = 24, kEpptr = 28;

uint32_t rd(Environment& env, GuestAddr a) { return env_memory(env).read_u32(a); }
void wr(Environment& env, GuestAddr a, uint32_t v) { env_memory(env).write_u32(a, v); }

void ios_init(Environment& env, GuestAddr ios, GuestAddr buffer) {
  GuestAddr loc = classic(env);
  wr(env, ios + kBuffer, buffer);
  wr(env, ios + kState, buffer ? 0 : kBad);
  wr(env, ios + kExceptions, 0);
  wr(env, ios + kFlags, 0x1002);
  wr(env, ios + kWidth, 0);
  wr(env, ios + kPrecision, 6);
  env_memory(env).fill(ios + 32, 0, 40);
  wr(env, ios + kLocale, loc);
}
void ios_clear(Environment& env, GuestAddr ios, uint32_t state) {
  if (!rd(env, ios + kBuffer)) state |= kBad;
  wr(env, ios + kState, state);
  uint32_t mask = rd(env, ios + kExceptions);
  if (state & mask)
    env_guest_crash(env, "std::__1::ios_base::clear would throw ios_base::failure (state " + hex_text(state) +
                             ", exceptions mask " + hex_text(mask) + "); throwing ios_base::failure is not implemented");
}
void ios_add(Environment& env, GuestAddr ios, uint32_t bits) { ios_clear(env, ios, rd(env, ios + kState) | bits); }
void ios_set_badbit_rethrow(Environment& env, GuestAddr ios) {
  wr(env, ios + kState, rd(env, ios + kState) | kBad);
  if (rd(env, ios + kExceptions) & kBad)
    unwind_rethrow_current(env, "std::__1::ios_base::__set_badbit_and_consider_rethrow");
}
void ios_release(Environment& env, GuestAddr ios) {
  for (GuestAddr off : {32u, 36u, 48u, 60u}) {
    GuestAddr p = rd(env, ios + off);
    if (p) {
      env_heap(env).free(p);
      wr(env, ios + off, 0);
    }
  }
}
GuestAddr ios_getloc(Environment& env, GuestAddr result, GuestAddr ios) {
  wr(env, result, rd(env, ios + kLocale));
  return result;
}
GuestAddr basic_ios_dtor(Environment& env, GuestAddr ios) {
  ios_release(env, ios);
  return ios;
}

// ---- basic_streambuf<char> ----

uint32_t sb_default_xsputn(Environment& env, GuestAddr sb, GuestAddr s, int32_t n);
GuestAddr sb_seek(Environment& env, GuestAddr result) {
  env_memory(env).fill(result, 0, 128);
  env_memory(env).write_u64(result + 128, ~0ull);
  return result;
}
GuestAddr sb_seekoff(Environment& env, GuestAddr result, GuestAddr) { return sb_seek(env, result); }
uint32_t sb_underflow(Environment&, GuestAddr) { return kEof; }
uint32_t sb_pbackfail(Environment&, GuestAddr, uint32_t) { return kEof; }
uint32_t sb_overflow(Environment&, GuestAddr, uint32_t) { return kEof; }
uint32_t sb_uflow(Environment& env, GuestAddr sb) {
  if (cxx_call_virtual(env, sb, 9, {}) == kEof) return kEof;
  GuestAddr g = rd(env, sb + kGptr);
  uint32_t c = env_memory(env).read_u8(g);
  wr(env, sb + kGptr, g + 1);
  return c;
}
uint32_t sb_xsgetn(Environment& env, GuestAddr sb, GuestAddr s, int32_t n) {
  int32_t got = 0;
  while (got < n) {
    GuestAddr g = rd(env, sb + kGptr), e = rd(env, sb + kEgptr);
    if (g < e) {
      uint32_t k = std::min<uint32_t>(uint32_t(n - got), e - g);
      env_memory(env).copy_within(g, s + uint32_t(got), k);
      wr(env, sb + kGptr, g + k);
      got += int32_t(k);
    } else {
      uint32_t c = cxx_call_virtual(env, sb, 10, {});
      if (c == kEof) break;
      env_memory(env).write_u8(s + uint32_t(got), uint8_t(c));
      got++;
    }
  }
  return uint32_t(got);
}
// The default xsputn over host bytes: the put area first, then overflow byte by byte.
uint32_t put_bytes(Environment& env, GuestAddr sb, std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    GuestAddr p = rd(env, sb + kPptr), e = rd(env, sb + kEpptr);
    if (p < e) {
      size_t k = std::min<size_t>(e - p, bytes.size() - i);
      env_memory(env).write_bytes(p, bytes.substr(i, k));
      wr(env, sb + kPptr, p + GuestAddr(k));
      i += k;
    } else {
      if (cxx_call_virtual(env, sb, 13, {uint8_t(bytes[i])}) == kEof) break;
      i++;
    }
  }
  return uint32_t(i);
}
uint32_t sb_default_xsputn(Environment& env, GuestAddr sb, GuestAddr s, int32_t n) {
  if (n < 1) return 0;
  std::span<const uint8_t> b = env_memory(env).bytes(s, uint32_t(n));
  std::string bytes(b.begin(), b.end());
  return put_bytes(env, sb, bytes);
}

constexpr const char* kSbNames[14] = {
    "std::__1::basic_streambuf::~basic_streambuf()",
    "std::__1::basic_streambuf::~basic_streambuf() deleting",
    "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE5imbueERKNS_6localeE",
    "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE6setbufEPci",
    "std::__1::basic_streambuf::seekoff",
    "std::__1::basic_streambuf::seekpos",
    "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE4syncEv",
    "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE9showmanycEv",
    "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE6xsgetnEPci",
    "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE9underflowEv",
    "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE5uflowEv",
    "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE9pbackfailEi",
    "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE6xsputnEPKci",
    "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE8overflowEi",
};
void sb_delete(Environment& env, GuestAddr sb) { env_heap(env).free(sb); }
const HostFn kSbFns[14] = {host_stub_return_self,       host_fn<&sb_delete>,        host_stub_nothing,
                           host_stub_return_self,       host_fn<&sb_seekoff>,       host_fn<&sb_seekoff>,
                           host_stub_return_zero,       host_stub_return_zero,      host_fn<&sb_xsgetn>,
                           host_fn<&sb_underflow>,      host_fn<&sb_uflow>,         host_fn<&sb_pbackfail>,
                           host_fn<&sb_default_xsputn>, host_fn<&sb_overflow>};

GuestAddr make_vtable(Environment& env, std::string_view key, std::string_view type_name,
                      const std::array<GuestAddr, 14>& slots) {
  auto& vts = env_llvm_cxx(env).vtables;
  if (auto it = vts.find(key); it != vts.end()) return it->second;
  GuestAddr vt = mem_static_alloc(env, 64);
  wr(env, vt, 0);
  wr(env, vt + 4, cxx_typeinfo_for_name(env, type_name));
  for (uint32_t i = 0; i < 14; i++) wr(env, vt + 8 + 4 * i, slots[i]);
  vts.emplace(std::string(key), vt);
  return vt;
}
std::array<GuestAddr, 14> default_sb_slots(Environment& env) {
  std::array<GuestAddr, 14> s{};
  for (uint32_t i = 0; i < 14; i++) s[i] = cxx_named_trampoline(env, kSbNames[i], kSbFns[i]);
  return s;
}
GuestAddr streambuf_vtable(Environment& env) {
  return make_vtable(env, "streambuf", "NSt3__115basic_streambufIcNS_11char_traitsIcEEEE", default_sb_slots(env));
}
GuestAddr sb_ctor(Environment& env, GuestAddr sb) {
  GuestAddr vt = streambuf_vtable(env);
  env_memory(env).fill(sb, 0, 32);
  wr(env, sb, vt + 8);
  wr(env, sb + 4, classic(env));
  return sb;
}

// Writes bytes through a guest stream buffer; the count written. A buffer that keeps the default
// xsputn is served on the host; any other xsputn gets the bytes in a guest block.
uint32_t sputn(Environment& env, GuestAddr sb, std::string_view bytes) {
  if (bytes.empty()) return 0;
  GuestAddr slot = rd(env, rd(env, sb) + 4 * 12);
  if (slot == cxx_named_trampoline(env, kSbNames[12], kSbFns[12])) return put_bytes(env, sb, bytes);
  GuestAddr& bound = env_llvm_cxx(env).default_xsputn;
  if (!bound) {
    auto found = dyld_resolve_symbol(env, kSbNames[12]);
    if (auto* a = std::get_if<GuestAddr>(&found)) bound = *a;
  }
  if (slot == bound) return put_bytes(env, sb, bytes);
  GuestAddr block = env_heap(env).alloc(GuestSize(bytes.size()));
  env_memory(env).write_bytes(block, bytes);
  uint32_t n = cxx_call_virtual(env, sb, 12, {block, uint32_t(bytes.size())});
  env_heap(env).free(block);
  return n;
}

// The standard-output buffer.
uint32_t out_sync(Environment&, GuestAddr) {
  libc_flush_host_stdout();
  return 0;
}
uint32_t out_xsputn(Environment& env, GuestAddr, GuestAddr s, int32_t n) {
  if (n < 1) return 0;
  std::span<const uint8_t> b = env_memory(env).bytes(s, uint32_t(n));
  libc_write_host_stdout(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  return uint32_t(n);
}
uint32_t out_overflow(Environment&, GuestAddr, uint32_t c) {
  if (c == kEof) return 0;
  char b = char(c);
  libc_write_host_stdout(std::string_view(&b, 1));
  return c;
}

// ---- stream objects ----

GuestAddr ios_of(Environment& env, GuestAddr stream) { return stream + rd(env, rd(env, stream) - 12); }

constexpr const char* kIstream = "NSt3__113basic_istreamIcNS_11char_traitsIcEEEE";
constexpr const char* kOstream = "NSt3__113basic_ostreamIcNS_11char_traitsIcEEEE";

GuestAddr stream_complete(Environment& env, GuestAddr self) {
  ios_release(env, ios_of(env, self));
  return self;
}
GuestAddr stream_deleting(Environment& env, GuestAddr self) {
  ios_release(env, ios_of(env, self));
  env_heap(env).free(self);
  return self;
}
GuestAddr iostream_thunk_complete(Environment& env, GuestAddr self) { return stream_complete(env, self - 8); }
GuestAddr iostream_thunk_deleting(Environment& env, GuestAddr self) { return stream_deleting(env, self - 8); }
GuestAddr virtual_adjust(Environment& env, GuestAddr self) { return self + rd(env, rd(env, self) - 12); }
GuestAddr vthunk_complete(Environment& env, GuestAddr self) { return stream_complete(env, virtual_adjust(env, self)); }
GuestAddr vthunk_deleting(Environment& env, GuestAddr self) { return stream_deleting(env, virtual_adjust(env, self)); }

GuestAddr stream_vtable(Environment& env, bool input) {
  const char* key = input ? "istream" : "ostream";
  auto& vts = env_llvm_cxx(env).vtables;
  if (auto it = vts.find(std::string_view(key)); it != vts.end()) return it->second;
  uint32_t v = input ? 8 : 4;
  std::string cls = input ? "__ZNSt3__113basic_istreamIcNS_11char_traitsIcEEE" : "__ZNSt3__113basic_ostreamIcNS_11char_traitsIcEEE";
  std::string thunk = input ? "__ZTv0_n12_NSt3__113basic_istreamIcNS_11char_traitsIcEEE"
                            : "__ZTv0_n12_NSt3__113basic_ostreamIcNS_11char_traitsIcEEE";
  GuestAddr ti = cxx_typeinfo_for_name(env, input ? kIstream : kOstream);
  GuestAddr vt = static_words(env, {v, 0, ti, cxx_named_trampoline(env, cls + "D1Ev", host_fn<&stream_complete>),
                                    cxx_named_trampoline(env, cls + "D0Ev", host_fn<&stream_deleting>), uint32_t(-int32_t(v)),
                                    uint32_t(-int32_t(v)), ti,
                                    cxx_named_trampoline(env, thunk + "D1Ev", host_fn<&vthunk_complete>),
                                    cxx_named_trampoline(env, thunk + "D0Ev", host_fn<&vthunk_deleting>)});
  vts.emplace(key, vt);
  return vt;
}
GuestAddr istream_vtable_symbol(Environment& env) { return stream_vtable(env, true); }

GuestAddr cout_object(Environment& env) {
  LlvmCxxState& st = env_llvm_cxx(env);
  if (st.cout) return st.cout;
  std::array<GuestAddr, 14> slots = default_sb_slots(env);
  slots[6] = cxx_named_trampoline(env, "std::__1::__stdoutbuf<char>::sync", host_fn<&out_sync>);
  slots[12] = cxx_named_trampoline(env, "std::__1::__stdoutbuf<char>::xsputn", host_fn<&out_xsputn>);
  slots[13] = cxx_named_trampoline(env, "std::__1::__stdoutbuf<char>::overflow", host_fn<&out_overflow>);
  GuestAddr bvt = make_vtable(env, "stdoutbuf", "NSt3__111__stdoutbufIcEE", slots);
  GuestAddr buf = mem_static_alloc(env, 32);
  env_memory(env).fill(buf, 0, 32);
  wr(env, buf, bvt + 8);
  wr(env, buf + 4, classic(env));
  GuestAddr ovt = stream_vtable(env, false);
  GuestAddr c = mem_static_alloc(env, 84);
  env_memory(env).fill(c, 0, 84);
  wr(env, c, ovt + 12);
  wr(env, c + 4, ovt + 32);
  ios_init(env, c + 4, buf);
  wr(env, c + 76, 0);
  wr(env, c + 80, kEof);
  st.cout = c;
  return c;
}

template <const char* Name>
GuestAddr typeinfo_symbol(Environment& env) {
  return cxx_typeinfo_for_name(env, Name);
}
constexpr char kSbName[] = "NSt3__115basic_streambufIcNS_11char_traitsIcEEEE",
               kIsName[] = "NSt3__113basic_istreamIcNS_11char_traitsIcEEEE",
               kOsName[] = "NSt3__113basic_ostreamIcNS_11char_traitsIcEEEE",
               kIosName[] = "NSt3__114basic_iostreamIcNS_11char_traitsIcEEEE";

// ---- input and output ----

bool good(Environment& env, GuestAddr ios) { return rd(env, ios + kState) == 0; }

// Flushes the stream and its chain of tied streams, each stream once (a tie cycle is cut where
// it meets a stream already flushed).
void ostream_flush_chain(Environment& env, GuestAddr stream, std::vector<GuestAddr>& seen);
void unitbuf_flush(Environment& env, GuestAddr stream) {
  GuestAddr ios = ios_of(env, stream);
  GuestAddr sb = rd(env, ios + kBuffer);
  if (!sb || !(rd(env, ios + kFlags) & kUnitbuf) || !good(env, ios)) return;
  if (cxx_call_virtual(env, sb, 6, {}) == kEof) ios_add(env, ios, kBad);
}
void ostream_flush_chain(Environment& env, GuestAddr stream, std::vector<GuestAddr>& seen) {
  if (std::find(seen.begin(), seen.end(), stream) != seen.end()) return;
  seen.push_back(stream);
  GuestAddr ios = ios_of(env, stream);
  GuestAddr sb = rd(env, ios + kBuffer);
  if (!sb) return;
  if (good(env, ios)) {
    if (GuestAddr tie = rd(env, ios + kTie)) ostream_flush_chain(env, tie, seen);
    if (cxx_call_virtual(env, sb, 6, {}) == kEof) ios_add(env, ios, kBad);
  }
  unitbuf_flush(env, stream);
}
void flush_tie(Environment& env, GuestAddr ios, GuestAddr self) {
  GuestAddr tie = rd(env, ios + kTie);
  if (!tie) return;
  std::vector<GuestAddr> seen{self};
  ostream_flush_chain(env, tie, seen);
}
GuestAddr os_flush(Environment& env, GuestAddr stream) {
  std::vector<GuestAddr> seen;
  ostream_flush_chain(env, stream, seen);
  return stream;
}
GuestAddr os_sentry_ctor(Environment& env, GuestAddr sentry, GuestAddr stream) {
  env_memory(env).write_u8(sentry, 0);
  wr(env, sentry + 4, stream);
  GuestAddr ios = ios_of(env, stream);
  if (good(env, ios)) flush_tie(env, ios, stream);
  env_memory(env).write_u8(sentry, good(env, ios) ? 1 : 0);
  return sentry;
}
GuestAddr os_sentry_dtor(Environment& env, GuestAddr sentry) {
  unitbuf_flush(env, rd(env, sentry + 4));
  return sentry;
}

// The next byte of a stream buffer without taking it, or EOF.
uint32_t peek(Environment& env, GuestAddr sb) {
  GuestAddr g = rd(env, sb + kGptr);
  if (g < rd(env, sb + kEgptr)) return env_memory(env).read_u8(g);
  return cxx_call_virtual(env, sb, 9, {});
}
void take(Environment& env, GuestAddr sb) {
  GuestAddr g = rd(env, sb + kGptr);
  if (g < rd(env, sb + kEgptr))
    wr(env, sb + kGptr, g + 1);
  else
    cxx_call_virtual(env, sb, 10, {});
}
bool istream_sentry(Environment& env, GuestAddr stream, bool noskipws) {
  GuestAddr ios = ios_of(env, stream);
  if (!good(env, ios)) {
    ios_add(env, ios, kFail);
    return false;
  }
  flush_tie(env, ios, stream);
  if (!noskipws && (rd(env, ios + kFlags) & kSkipws)) {
    GuestAddr sb = rd(env, ios + kBuffer);
    for (;;) {
      uint32_t c = peek(env, sb);
      if (c == kEof) {
        ios_add(env, ios, kFail | kEofBit);
        break;
      }
      if (!(libc_ctype_class_bits(c & 0xFF) & 0x4000)) break;
      take(env, sb);
    }
  }
  return good(env, ios);
}
GuestAddr is_sentry_ctor(Environment& env, GuestAddr sentry, GuestAddr stream, uint32_t noskipws) {
  env_memory(env).write_u8(sentry, istream_sentry(env, stream, noskipws & 0xFF) ? 1 : 0);
  return sentry;
}

std::string format_integer(uint32_t flags, bool is_signed, uint64_t value, unsigned bits) {
  uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
  uint64_t pattern = value & mask;
  bool upper = flags & kUppercase;
  uint32_t base = flags & kBase;
  PrintfSpec spec;
  if (base == kHex) {
    std::string digits = libc_format_integer(pattern, false, 16, upper, spec);
    return (flags & kShowbase) && pattern ? (upper ? "0X" : "0x") + digits : digits;
  }
  if (base == kOct) {
    std::string digits = libc_format_integer(pattern, false, 8, false, spec);
    return (flags & kShowbase) && pattern ? "0" + digits : digits;
  }
  if (is_signed) {
    int64_t v = bits == 64 ? int64_t(value) : int64_t(int32_t(uint32_t(value)));
    bool neg = v < 0;
    std::string digits = libc_format_integer(neg ? 0 - uint64_t(v) : uint64_t(v), false, 10, false, spec);
    return (neg ? "-" : (flags & kShowpos) ? "+" : "") + digits;
  }
  return libc_format_integer(pattern, false, 10, false, spec);
}
bool pad_and_write(Environment& env, GuestAddr ios, std::string text) {
  uint32_t fill = rd(env, ios + kFill);
  if (fill == kEof) {
    fill = ' ';
    wr(env, ios + kFill, fill);
  }
  uint32_t adjust = rd(env, ios + kFlags) & kAdjust;
  size_t split = 0;
  if (adjust == kInternal) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
      split = 1;
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
      split = 2;
  } else if (adjust == kLeft) {
    split = text.size();
  }
  int32_t width = int32_t(rd(env, ios + kWidth));
  // A pad beyond what the output engine builds elsewhere is cut there: the guest's width
  // never sizes an unbounded host buffer.
  if (width > 0 && uint64_t(width) > text.size())
    text.insert(split, std::min<uint64_t>(uint64_t(width) - text.size(), kPrintfOutputLimit), char(fill));
  wr(env, ios + kWidth, 0);
  return sputn(env, rd(env, ios + kBuffer), text) == text.size();
}
void insert_text(Environment& env, GuestAddr stream, const std::string& text) {
  GuestAddr ios = ios_of(env, stream);
  if (good(env, ios)) {
    flush_tie(env, ios, stream);
    if (!pad_and_write(env, ios, text)) ios_add(env, ios, kBad | kFail);
  }
  unitbuf_flush(env, stream);
}
template <bool Signed>
GuestAddr os_int(Environment& env, GuestAddr stream, uint32_t v) {
  insert_text(env, stream, format_integer(rd(env, ios_of(env, stream) + kFlags), Signed, v, 32));
  return stream;
}
GuestAddr os_llong(Environment& env, GuestAddr stream, uint64_t v) {
  insert_text(env, stream, format_integer(rd(env, ios_of(env, stream) + kFlags), true, v, 64));
  return stream;
}
GuestAddr os_bool(Environment& env, GuestAddr stream, uint32_t b) {
  GuestAddr ios = ios_of(env, stream);
  bool value = b & 0xFF;
  uint32_t flags = rd(env, ios + kFlags);
  if (!(flags & kBoolalpha)) {
    insert_text(env, stream, format_integer(flags, true, value, 32));
    return stream;
  }
  if (good(env, ios)) {
    flush_tie(env, ios, stream);
    std::string text = value ? "true" : "false";
    if (sputn(env, rd(env, ios + kBuffer), text) != text.size()) ios_add(env, ios, kBad | kFail);
  }
  unitbuf_flush(env, stream);
  return stream;
}
GuestAddr os_double(Environment& env, GuestAddr stream, double v) {
  GuestAddr ios = ios_of(env, stream);
  uint32_t flags = rd(env, ios + kFlags);
  int32_t p = int32_t(rd(env, ios + kPrecision));
  PrintfSpec spec;
  spec.plus = flags & kShowpos;
  spec.alternate = flags & kShowpoint;
  uint32_t ff = flags & kFloat;
  char conv = ff == kScientific ? 'e' : ff == kFixed ? 'f' : ff == kFloat ? 'a' : 'g';
  if (conv != 'a') spec.precision = uint32_t(std::min<int32_t>(p < 0 ? 6 : p, int32_t(kPrintfMaxFloatDigits)));
  if (flags & kUppercase) conv = char(conv - 0x20);
  insert_text(env, stream, libc_format_float(v, conv, spec));
  return stream;
}
GuestAddr os_put(Environment& env, GuestAddr stream, uint32_t c) {
  GuestAddr ios = ios_of(env, stream);
  if (good(env, ios)) {
    flush_tie(env, ios, stream);
    GuestAddr sb = rd(env, ios + kBuffer);
    GuestAddr p = rd(env, sb + kPptr);
    if (p < rd(env, sb + kEpptr)) {
      env_memory(env).write_u8(p, uint8_t(c));
      wr(env, sb + kPptr, p + 1);
    } else if (cxx_call_virtual(env, sb, 13, {c & 0xFF}) == kEof) {
      ios_add(env, ios, kBad);
    }
  }
  unitbuf_flush(env, stream);
  return stream;
}
GuestAddr is_read(Environment& env, GuestAddr stream, GuestAddr s, int32_t n) {
  wr(env, stream + 4, 0);
  GuestAddr ios = ios_of(env, stream);
  if (istream_sentry(env, stream, true)) {
    uint32_t got = cxx_call_virtual(env, rd(env, ios + kBuffer), 8, {s, uint32_t(n)});
    wr(env, stream + 4, got);
    if (int32_t(got) != n) ios_add(env, ios, kFail | kEofBit);
  } else {
    ios_add(env, ios, kFail);
  }
  return stream;
}

constexpr size_t kIntTextLimit = 4096;

GuestAddr is_int(Environment& env, GuestAddr stream, GuestAddr out) {
  GuestAddr ios = ios_of(env, stream);
  if (!istream_sentry(env, stream, false)) return stream;
  uint32_t bf = rd(env, ios + kFlags) & kBase;
  uint32_t base = bf == 0 ? 0 : bf == kHex ? 16 : bf == kOct ? 8 : 10;
  GuestAddr sb = rd(env, ios + kBuffer);
  std::string text;
  bool at_eof = false, overlong = false;
  for (;;) {
    uint32_t c = peek(env, sb);
    if (c == kEof) {
      at_eof = true;
      break;
    }
    if (!cxx_llvm_int_takes(text, base, char(c))) break;
    // The app's buffer may feed digits without end: past the limit they are consumed, not kept,
    // and the number counts as out of range.
    if (text.size() < kIntTextLimit)
      text.push_back(char(c));
    else
      overlong = true;
    take(env, sb);
  }
  auto [value, failed] = cxx_llvm_int_parse(text, base);
  if (overlong && !failed) {
    value = !text.empty() && text[0] == '-' ? INT32_MIN : INT32_MAX;
    failed = true;
  }
  wr(env, out, uint32_t(value));
  uint32_t bits = (failed ? kFail : 0) | (at_eof ? kEofBit : 0);
  if (bits) ios_add(env, ios, bits);
  return stream;
}

#define VH_SB "__ZNSt3__115basic_streambufIcNS_11char_traitsIcEEE"
#define VH_IS "__ZNSt3__113basic_istreamIcNS_11char_traitsIcEEE"
#define VH_OS "__ZNSt3__113basic_ostreamIcNS_11char_traitsIcEEE"
#define VH_IOS "__ZNSt3__114basic_iostreamIcNS_11char_traitsIcEEE"
constexpr HostFunctionEntry kLibcxxIoFunctions[] = {
    {"__ZNSt3__16localeC1Ev", host_fn<&locale_default>},
    {"__ZNSt3__16localeC2Ev", host_fn<&locale_default>},
    {"__ZNSt3__16localeC1EPKc", host_fn<&locale_named>},
    {"__ZNSt3__16localeC2EPKc", host_fn<&locale_named>},
    {"__ZNSt3__16localeC1ERKS0_", host_fn<&locale_copy>},
    {"__ZNSt3__16localeC2ERKS0_", host_fn<&locale_copy>},
    {"__ZNSt3__16localeaSERKS0_", host_fn<&locale_copy>},
    {"__ZNSt3__16localeD1Ev", host_stub_return_self},
    {"__ZNSt3__16localeD2Ev", host_stub_return_self},
    {"__ZNKSt3__16locale9has_facetERNS0_2idE", host_fn<&locale_has_facet>},
    {"__ZNKSt3__16locale9use_facetERNS0_2idE", host_fn<&locale_use_facet>},
    {"__ZNSt3__18ios_base4initEPv", host_fn<&ios_init>},
    {"__ZNSt3__18ios_base5clearEj", host_fn<&ios_clear>},
    {"__ZNSt3__18ios_base33__set_badbit_and_consider_rethrowEv", host_fn<&ios_set_badbit_rethrow>},
    {"__ZNKSt3__18ios_base6getlocEv", host_fn<&ios_getloc>},
    {"__ZNSt3__19basic_iosIcNS_11char_traitsIcEEED2Ev", host_fn<&basic_ios_dtor>},
    {VH_SB "C2Ev", host_fn<&sb_ctor>},
    {VH_SB "D2Ev", host_stub_return_self},
    {VH_SB "5imbueERKNS_6localeE", host_stub_nothing},
    {VH_SB "6setbufEPci", host_stub_return_self},
    {VH_SB "4syncEv", host_stub_return_zero},
    {VH_SB "9showmanycEv", host_stub_return_zero},
    {VH_SB "6xsgetnEPci", host_fn<&sb_xsgetn>},
    {VH_SB "9underflowEv", host_fn<&sb_underflow>},
    {VH_SB "5uflowEv", host_fn<&sb_uflow>},
    {VH_SB "9pbackfailEi", host_fn<&sb_pbackfail>},
    {VH_SB "6xsputnEPKci", host_fn<&sb_default_xsputn>},
    {VH_SB "8overflowEi", host_fn<&sb_overflow>},
    {VH_IS "D1Ev", host_fn<&stream_complete>},
    {VH_OS "D1Ev", host_fn<&stream_complete>},
    {VH_IOS "D1Ev", host_fn<&stream_complete>},
    {VH_IS "D0Ev", host_fn<&stream_deleting>},
    {VH_OS "D0Ev", host_fn<&stream_deleting>},
    {VH_IOS "D0Ev", host_fn<&stream_deleting>},
    {VH_IS "D2Ev", host_stub_return_self},
    {VH_OS "D2Ev", host_stub_return_self},
    {VH_IOS "D2Ev", host_stub_return_self},
    {"__ZThn8_NSt3__114basic_iostreamIcNS_11char_traitsIcEEED1Ev", host_fn<&iostream_thunk_complete>},
    {"__ZThn8_NSt3__114basic_iostreamIcNS_11char_traitsIcEEED0Ev", host_fn<&iostream_thunk_deleting>},
    {"__ZTv0_n12_NSt3__113basic_istreamIcNS_11char_traitsIcEEED1Ev", host_fn<&vthunk_complete>},
    {"__ZTv0_n12_NSt3__113basic_istreamIcNS_11char_traitsIcEEED0Ev", host_fn<&vthunk_deleting>},
    {"__ZTv0_n12_NSt3__113basic_ostreamIcNS_11char_traitsIcEEED1Ev", host_fn<&vthunk_complete>},
    {"__ZTv0_n12_NSt3__113basic_ostreamIcNS_11char_traitsIcEEED0Ev", host_fn<&vthunk_deleting>},
    {"__ZTv0_n12_NSt3__114basic_iostreamIcNS_11char_traitsIcEEED1Ev", host_fn<&vthunk_complete>},
    {"__ZTv0_n12_NSt3__114basic_iostreamIcNS_11char_traitsIcEEED0Ev", host_fn<&vthunk_deleting>},
    {VH_OS "6sentryC1ERS3_", host_fn<&os_sentry_ctor>},
    {VH_OS "6sentryC2ERS3_", host_fn<&os_sentry_ctor>},
    {VH_OS "6sentryD1Ev", host_fn<&os_sentry_dtor>},
    {VH_OS "6sentryD2Ev", host_fn<&os_sentry_dtor>},
    {VH_IS "6sentryC1ERS3_b", host_fn<&is_sentry_ctor>},
    {VH_IS "6sentryC2ERS3_b", host_fn<&is_sentry_ctor>},
    {VH_OS "lsEi", host_fn<&os_int<true>>},
    {VH_OS "lsEl", host_fn<&os_int<true>>},
    {VH_OS "lsEj", host_fn<&os_int<false>>},
    {VH_OS "lsEm", host_fn<&os_int<false>>},
    {VH_OS "lsEx", host_fn<&os_llong>},
    {VH_OS "lsEb", host_fn<&os_bool>},
    {VH_OS "lsEd", host_fn<&os_double>},
    {VH_OS "3putEc", host_fn<&os_put>},
    {VH_OS "5flushEv", host_fn<&os_flush>},
    {VH_IS "4readEPci", host_fn<&is_read>},
    {VH_IS "rsERi", host_fn<&is_int>},
};
#undef VH_SB
#undef VH_IS
#undef VH_OS
#undef VH_IOS

constexpr DataSymbolEntry kLibcxxIoDataSymbols[] = {
    {"__ZNSt3__15ctypeIcE2idE", &locale_id<0>},
    {"__ZNSt3__15ctypeIwE2idE", &locale_id<1>},
    {"__ZNSt3__18numpunctIcE2idE", &locale_id<2>},
    {"__ZNSt3__18numpunctIwE2idE", &locale_id<3>},
    {"__ZNSt3__17codecvtIcc11__mbstate_tE2idE", &locale_id<4>},
    {"__ZNSt3__17collateIcE2idE", &locale_id<5>},
    {"__ZNSt3__14coutE", &cout_object},
    {"__ZTINSt3__115basic_streambufIcNS_11char_traitsIcEEEE", &typeinfo_symbol<kSbName>},
    {"__ZTINSt3__113basic_istreamIcNS_11char_traitsIcEEEE", &typeinfo_symbol<kIsName>},
    {"__ZTINSt3__113basic_ostreamIcNS_11char_traitsIcEEEE", &typeinfo_symbol<kOsName>},
    {"__ZTINSt3__114basic_iostreamIcNS_11char_traitsIcEEEE", &typeinfo_symbol<kIosName>},
    {"__ZTVNSt3__113basic_istreamIcNS_11char_traitsIcEEEE", &istream_vtable_symbol},
};

}  // namespace

std::span<const HostFunctionEntry> cxx_libcxx_io_functions() { return kLibcxxIoFunctions; }
std::span<const DataSymbolEntry> cxx_libcxx_io_data_symbols() { return kLibcxxIoDataSymbols; }

}  // namespace vh
