// The GNU library's std::locale as far as apps reach it from outside the library's inline code:
// one classic "C" locale, the facet-id counter, the two ctype facets and std::numpunct<wchar_t>.
// Everything is built once in the static data region; the narrow tables point into the C
// library's rune locale so that character classes agree with the C library.
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/cxx/state.h"
#include "runtime/cxx/stdexcept.h"
#include "runtime/cxx/stream.h"
#include "runtime/cxx/string.h"
#include "runtime/libc/ctype.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/objc_env.h"

namespace vh {

namespace {

constexpr uint32_t kFacetRefs = 0x40000000;
constexpr uint32_t kFacetSlots = 64;

struct SlotDef {
  std::string_view name;
  HostFn fn;
};

// A facet vtable {offset-to-top 0, type_info 0, slots...}; returns the address point.
GuestAddr facet_vtable(Environment& env, std::span<const SlotDef> slots) {
  GuestAddr vt = mem_static_alloc(env, GuestSize(8 + 4 * slots.size()));
  const GuestMemory& mem = env_memory(env);
  mem.write_u32(vt, 0);
  mem.write_u32(vt + 4, 0);
  for (size_t i = 0; i < slots.size(); i++)
    mem.write_u32(vt + 8 + GuestAddr(4 * i),
                  kTrampolineBase + 8 * dyld_register_host_trampoline(env, slots[i].name, slots[i].fn));
  return vt + 8;
}
GuestAddr facet_block(Environment& env, std::span<const SlotDef> slots, GuestSize size) {
  GuestAddr vptr = facet_vtable(env, slots);
  GuestAddr f = mem_static_alloc(env, size);
  env_memory(env).fill(f, 0, size);
  env_memory(env).write_u32(f, vptr);
  env_memory(env).write_u32(f + 4, kFacetRefs);
  return f;
}
void facet_delete(Environment& env, GuestAddr) { env_guest_crash(env, "deleting a standard std::locale facet"); }

uint32_t next_facet_id(Environment& env, GuestAddr id) {
  const GuestMemory& mem = env_memory(env);
  uint32_t word = mem.read_u32(id);
  if (!word) {
    uint32_t& counter = env_cxx_streams(env).facet_ids;
    if (++counter > kFacetSlots) env_guest_crash(env, "std::locale: more facet kinds than the emulated locale table holds");
    word = counter;
    mem.write_u32(id, word);
  }
  return word - 1;
}

// ---- std::locale ----

GuestAddr locale_ctor(Environment& env, GuestAddr self) {
  env_memory(env).write_u32(self, cxx_classic_locale(env));
  return self;
}
GuestAddr locale_ctor_name(Environment& env, GuestAddr self, GuestAddr name) {
  if (!name) cxx_throw_std_exception(env, "St13runtime_error", "locale::locale NULL not valid");
  std::string_view n = env_memory(env).cstr_bytes(name);
  if (!n.empty() && n != "C" && n != "POSIX")
    cxx_throw_std_exception(env, "St13runtime_error", "locale::facet::_S_create_c_locale name not valid");
  return locale_ctor(env, self);
}
uint32_t locale_id(Environment& env, GuestAddr self) { return next_facet_id(env, self); }

// ---- std::ctype<char> ----

uint8_t upper_ascii(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }
uint8_t lower_ascii(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }
template <uint8_t (*Map)(uint8_t)>
uint32_t c_map(Environment&, GuestAddr, uint32_t c) {
  return Map(uint8_t(c));
}
template <uint8_t (*Map)(uint8_t)>
GuestAddr c_map_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi) {
  const GuestMemory& mem = env_memory(env);
  for (GuestAddr p = lo; p < hi; p++) mem.write_u8(p, Map(mem.read_u8(p)));
  return hi;
}
uint32_t c_widen(Environment&, GuestAddr, uint32_t c) { return c & 0xFF; }
GuestAddr c_widen_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi, GuestAddr to) {
  if (lo < hi) env_memory(env).copy_within(lo, to, hi - lo);
  return hi;
}
uint32_t c_narrow(Environment&, GuestAddr, uint32_t c, uint32_t) { return c & 0xFF; }
GuestAddr c_narrow_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi, uint32_t, GuestAddr to) {
  if (lo < hi) env_memory(env).copy_within(lo, to, hi - lo);
  return hi;
}

const SlotDef kCtypeChar[] = {
    {"std::ctype<char>::~ctype()", host_stub_return_self},
    {"std::ctype<char>::~ctype() deleting", host_fn<&facet_delete>},
    {"std::ctype<char>::do_toupper", host_fn<&c_map<&upper_ascii>>},
    {"std::ctype<char>::do_toupper(range)", host_fn<&c_map_range<&upper_ascii>>},
    {"std::ctype<char>::do_tolower", host_fn<&c_map<&lower_ascii>>},
    {"std::ctype<char>::do_tolower(range)", host_fn<&c_map_range<&lower_ascii>>},
    {"std::ctype<char>::do_widen", host_fn<&c_widen>},
    {"std::ctype<char>::do_widen(range)", host_fn<&c_widen_range>},
    {"std::ctype<char>::do_narrow", host_fn<&c_narrow>},
    {"std::ctype<char>::do_narrow(range)", host_fn<&c_narrow_range>},
};

GuestAddr ctype_char(Environment& env) {
  CxxStreamState& st = env_cxx_streams(env);
  if (st.ctype_char) return st.ctype_char;
  GuestAddr f = facet_block(env, kCtypeChar, 548);
  const GuestMemory& mem = env_memory(env);
  GuestAddr rune = libc_default_rune_locale(env);
  mem.write_u32(f + 16, rune + 2100);
  mem.write_u32(f + 20, rune + 1076);
  mem.write_u32(f + 24, rune + 52);
  mem.write_u8(f + 28, 1);
  for (uint32_t i = 0; i < 256; i++) {
    mem.write_u8(f + 29 + i, uint8_t(i));
    mem.write_u8(f + 285 + i, uint8_t(i));
  }
  mem.write_u8(f + 541, 1);
  st.ctype_char = f;
  return f;
}
GuestAddr use_ctype_char(Environment& env, GuestAddr) { return ctype_char(env); }

// ---- std::ctype<wchar_t> ----

uint32_t wide_class(uint32_t c) { return c < 128 ? libc_ctype_class_bits(c) : 0; }
bool wide_is(uint32_t m, uint32_t c) { return c <= 255 && (m & wide_class(c)); }

}  // namespace

// The full Unicode case mapping of one character, kept only when it is one character.
uint32_t cxx_wide_case_map(uint32_t c, bool upper) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return c;
  UChar in[2], out[8];
  int32_t n = 0;
  U16_APPEND_UNSAFE(in, n, c);
  UErrorCode err = U_ZERO_ERROR;
  int32_t m = upper ? u_strToUpper(out, 8, in, n, "", &err) : u_strToLower(out, 8, in, n, "", &err);
  if (U_FAILURE(err) || m <= 0 || m > 2) return c;
  int32_t i = 0;
  UChar32 r;
  U16_NEXT(out, i, m, r);
  return i == m ? uint32_t(r) : c;
}

namespace {

uint32_t w_is(Environment&, GuestAddr, uint32_t m, uint32_t c) { return wide_is(m, c); }
GuestAddr w_is_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi, GuestAddr vec) {
  const GuestMemory& mem = env_memory(env);
  for (GuestAddr p = lo; p < hi; p += 4, vec += 4) mem.write_u32(vec, wide_class(mem.read_u32(p)));
  return hi;
}
GuestAddr w_scan_is(Environment& env, GuestAddr, uint32_t m, GuestAddr lo, GuestAddr hi) {
  for (GuestAddr p = lo; p < hi; p += 4)
    if (wide_is(m, env_memory(env).read_u32(p))) return p;
  return hi;
}
GuestAddr w_scan_not(Environment& env, GuestAddr, uint32_t m, GuestAddr lo, GuestAddr hi) {
  for (GuestAddr p = lo; p < hi; p += 4)
    if (!wide_is(m, env_memory(env).read_u32(p))) return p;
  return hi;
}
template <bool Upper>
uint32_t w_case(Environment&, GuestAddr, uint32_t c) {
  return cxx_wide_case_map(c, Upper);
}
template <bool Upper>
GuestAddr w_case_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi) {
  const GuestMemory& mem = env_memory(env);
  for (GuestAddr p = lo; p < hi; p += 4) mem.write_u32(p, cxx_wide_case_map(mem.read_u32(p), Upper));
  return hi;
}
uint32_t w_widen(Environment&, GuestAddr, uint32_t c) { return c & 0xFF; }
GuestAddr w_widen_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi, GuestAddr to) {
  const GuestMemory& mem = env_memory(env);
  for (GuestAddr p = lo; p < hi; p++, to += 4) mem.write_u32(to, mem.read_u8(p));
  return hi;
}
uint32_t w_narrow(Environment&, GuestAddr, uint32_t c, uint32_t dflt) { return c < 128 ? c : dflt & 0xFF; }
GuestAddr w_narrow_range(Environment& env, GuestAddr, GuestAddr lo, GuestAddr hi, uint32_t dflt, GuestAddr to) {
  const GuestMemory& mem = env_memory(env);
  for (GuestAddr p = lo; p < hi; p += 4, to++) {
    uint32_t c = mem.read_u32(p);
    mem.write_u8(to, uint8_t(c < 128 ? c : dflt));
  }
  return hi;
}

const SlotDef kCtypeWchar[] = {
    {"std::ctype<wchar_t>::~ctype()", host_stub_return_self},
    {"std::ctype<wchar_t>::~ctype() deleting", host_fn<&facet_delete>},
    {"std::ctype<wchar_t>::do_is", host_fn<&w_is>},
    {"std::ctype<wchar_t>::do_is(range)", host_fn<&w_is_range>},
    {"std::ctype<wchar_t>::do_scan_is", host_fn<&w_scan_is>},
    {"std::ctype<wchar_t>::do_scan_not", host_fn<&w_scan_not>},
    {"std::ctype<wchar_t>::do_toupper", host_fn<&w_case<true>>},
    {"std::ctype<wchar_t>::do_toupper(range)", host_fn<&w_case_range<true>>},
    {"std::ctype<wchar_t>::do_tolower", host_fn<&w_case<false>>},
    {"std::ctype<wchar_t>::do_tolower(range)", host_fn<&w_case_range<false>>},
    {"std::ctype<wchar_t>::do_widen", host_fn<&w_widen>},
    {"std::ctype<wchar_t>::do_widen(range)", host_fn<&w_widen_range>},
    {"std::ctype<wchar_t>::do_narrow", host_fn<&w_narrow>},
    {"std::ctype<wchar_t>::do_narrow(range)", host_fn<&w_narrow_range>},
};

GuestAddr use_ctype_wchar(Environment& env, GuestAddr) {
  CxxStreamState& st = env_cxx_streams(env);
  if (!st.ctype_wchar) st.ctype_wchar = facet_block(env, kCtypeWchar, 2048);
  return st.ctype_wchar;
}

// ---- std::numpunct<wchar_t> ----

uint32_t np_decimal(Environment&, GuestAddr) { return '.'; }
uint32_t np_thousands(Environment&, GuestAddr) { return ','; }
void np_grouping(Environment& env, GuestAddr result, GuestAddr) {
  env_memory(env).write_u32(result, cxx_string_empty_rep(env) + kRepChars);
}
void np_truename(Environment& env, GuestAddr result, GuestAddr) {
  env_memory(env).write_u32(result, cxx_wstring_rep_from_units(env, U"true") + kRepChars);
}
void np_falsename(Environment& env, GuestAddr result, GuestAddr) {
  env_memory(env).write_u32(result, cxx_wstring_rep_from_units(env, U"false") + kRepChars);
}

const SlotDef kNumpunctWchar[] = {
    {"std::numpunct<wchar_t>::~numpunct()", host_stub_return_self},
    {"std::numpunct<wchar_t>::~numpunct() deleting", host_fn<&facet_delete>},
    {"std::numpunct<wchar_t>::do_decimal_point", host_fn<&np_decimal>},
    {"std::numpunct<wchar_t>::do_thousands_sep", host_fn<&np_thousands>},
    {"std::numpunct<wchar_t>::do_grouping", host_fn<&np_grouping>},
    {"std::numpunct<wchar_t>::do_truename", host_fn<&np_truename>},
    {"std::numpunct<wchar_t>::do_falsename", host_fn<&np_falsename>},
};

GuestAddr numpunct_wchar_id(Environment& env) {
  CxxStreamState& st = env_cxx_streams(env);
  if (st.numpunct_wchar_id) return st.numpunct_wchar_id;
  GuestAddr id = mem_static_alloc(env, 4);
  env_memory(env).write_u32(id, 0);
  st.numpunct_wchar = facet_block(env, kNumpunctWchar, 64);
  uint32_t index = next_facet_id(env, id);
  GuestAddr locale = cxx_classic_locale(env);
  env_memory(env).write_u32(env_memory(env).read_u32(locale + 4) + 4 * index, st.numpunct_wchar);
  st.numpunct_wchar_id = id;
  return id;
}

constexpr HostFunctionEntry kLocaleFunctions[] = {
    {"__ZNSt6localeC1Ev", host_fn<&locale_ctor>},
    {"__ZNSt6localeC2Ev", host_fn<&locale_ctor>},
    {"__ZNSt6localeC1EPKc", host_fn<&locale_ctor_name>},
    {"__ZNSt6localeC2EPKc", host_fn<&locale_ctor_name>},
    {"__ZNSt6localeD1Ev", host_stub_return_self},
    {"__ZNSt6localeD2Ev", host_stub_return_self},
    {"__ZNKSt6locale2id5_M_idEv", host_fn<&locale_id>},
    {"__ZSt9use_facetISt5ctypeIcEERKT_RKSt6locale", host_fn<&use_ctype_char>},
    {"__ZSt9use_facetISt5ctypeIwEERKT_RKSt6locale", host_fn<&use_ctype_wchar>},
};

constexpr DataSymbolEntry kLocaleDataSymbols[] = {
    {"__ZNSt8numpunctIwE2idE", &numpunct_wchar_id},
};

}  // namespace

GuestAddr cxx_classic_locale(Environment& env) {
  CxxStreamState& st = env_cxx_streams(env);
  if (st.classic_locale) return st.classic_locale;
  const GuestMemory& mem = env_memory(env);
  GuestAddr impl = mem_static_alloc(env, 64);
  GuestAddr facets = mem_static_alloc(env, 4 * kFacetSlots);
  GuestAddr caches = mem_static_alloc(env, 4 * kFacetSlots);
  mem.fill(impl, 0, 64);
  mem.fill(facets, 0, 4 * kFacetSlots);
  mem.fill(caches, 0, 4 * kFacetSlots);
  mem.write_u32(impl, kFacetRefs);
  mem.write_u32(impl + 4, facets);
  mem.write_u32(impl + 8, kFacetSlots);
  mem.write_u32(impl + 12, caches);
  st.classic_locale = impl;
  return impl;
}

std::span<const HostFunctionEntry> cxx_locale_functions() { return kLocaleFunctions; }
std::span<const DataSymbolEntry> cxx_locale_data_symbols() { return kLocaleDataSymbols; }

}  // namespace vh
