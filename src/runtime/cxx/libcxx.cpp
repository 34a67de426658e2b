#include "runtime/cxx/libcxx.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/dyld.h"
#include "runtime/cxx/state.h"
#include "runtime/cxx/stdexcept.h"
#include "runtime/cxx/typeinfo.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdlib.h"
#include "common/text.h"
#include "runtime/objc/objc_env.h"

namespace vh {

namespace {

constexpr uint32_t kNpos = 0xFFFFFFFF;

[[noreturn]] void length_error(Environment& env) { cxx_throw_std_exception(env, "St12length_error", "basic_string"); }
[[noreturn]] void out_of_range(Environment& env) { cxx_throw_std_exception(env, "St12out_of_range", "basic_string"); }

// One guest string of a character size (1 or 4): the layout's accessors.
struct Sso {
  Environment& env;
  const GuestMemory& mem;
  uint32_t cs;
  Sso(Environment& e, uint32_t char_size) : env(e), mem(env_memory(e)), cs(char_size) {}

  uint64_t max() const { return sso_max_size(cs); }
  uint64_t short_cap() const { return sso_short_capacity(cs); }
  bool is_long(GuestAddr s) const { return mem.read_u8(s) & 1; }
  uint64_t size(GuestAddr s) const { return is_long(s) ? mem.read_u32(s + 4) : mem.read_u8(s) >> 1; }
  uint64_t capacity(GuestAddr s) const { return is_long(s) ? uint64_t(mem.read_u32(s) & ~1u) - 1 : short_cap(); }
  GuestAddr inline_chars(GuestAddr s) const { return s + (cs == 1 ? 1 : 4); }
  GuestAddr data(GuestAddr s) const { return is_long(s) ? mem.read_u32(s + 8) : inline_chars(s); }
  GuestAddr at(GuestAddr chars, uint64_t i) const { return chars + GuestAddr(i * cs); }

  // n characters at a guest address as host units, the range checked before the copy.
  std::string units(GuestAddr a, uint64_t n) const {
    if (!n) return {};
    const uint8_t* src = mem.check(a, n * cs);
    return std::string(reinterpret_cast<const char*>(src), n * cs);
  }
  std::string chars(GuestAddr s) const { return units(data(s), size(s)); }
  // A NUL-terminated text of this width (a wide one ends at the maximum size at the latest).
  std::string cstring(GuestAddr a) const {
    if (cs == 1) return std::string(mem.cstr_bytes(a));
    uint64_t n = 0;
    while (n <= max() && mem.read_u32(at(a, n))) n++;
    return units(a, n);
  }
  std::string fill(uint64_t n, uint32_t c) const {
    std::string out(n * cs, '\0');
    for (uint64_t i = 0; i < n; i++) std::memcpy(out.data() + i * cs, &c, cs);
    return out;
  }
  uint32_t unit(const std::string& u, uint64_t i) const {
    uint32_t v = 0;
    std::memcpy(&v, u.data() + i * cs, cs);
    return v;
  }
  void put(GuestAddr a, uint32_t v) const {
    if (cs == 1)
      mem.write_u8(a, uint8_t(v));
    else
      mem.write_u32(a, v);
  }
  void write_units(GuestAddr a, std::string_view u) const {
    if (!u.empty()) std::memcpy(mem.check_write(a, u.size()), u.data(), u.size());
  }
  GuestAddr alloc_chars(uint64_t n) const { return env_heap(env).alloc(GuestSize(n * cs)); }

  void set_size(GuestAddr s, uint64_t n) const {
    if (is_long(s))
      mem.write_u32(s + 4, uint32_t(n));
    else
      mem.write_u8(s, uint8_t(n << 1));
    put(at(data(s), n), 0);
  }
  void init(GuestAddr s, std::string_view u, uint64_t min_cap) const {
    uint64_t n = u.size() / cs;
    if (n > max() || min_cap > max()) length_error(env);
    uint64_t w = std::max(n, min_cap);
    if (w > short_cap()) {
      uint64_t count = sso_recommended_capacity(w, cs) + 1;
      GuestAddr buf = alloc_chars(count);
      mem.write_u32(s, uint32_t(count) | 1);
      mem.write_u32(s + 4, 0);
      mem.write_u32(s + 8, buf);
    } else {
      mem.write_u8(s, 0);
    }
    write_units(data(s), u);
    set_size(s, n);
  }
  void reallocate(GuestAddr s, uint64_t cap, uint64_t keep) const {
    std::string kept = units(data(s), std::min(size(s), keep));
    if (cap == short_cap()) {
      if (!is_long(s)) return;
      GuestAddr old = data(s);
      mem.write_u8(s, 0);
      write_units(inline_chars(s), kept);
      env_heap(env).free(old);
      return;
    }
    GuestAddr buf = alloc_chars(cap + 1);
    write_units(buf, kept);
    if (is_long(s)) env_heap(env).free(data(s));
    mem.write_u32(s, uint32_t(cap + 1) | 1);
    mem.write_u32(s + 4, 0);
    mem.write_u32(s + 8, buf);
  }
  void replace(GuestAddr s, uint64_t pos, uint64_t n1, std::string_view u) const {
    uint64_t sz = size(s);
    n1 = std::min(n1, sz - pos);
    std::string tail = units(at(data(s), pos + n1), sz - pos - n1);
    uint64_t m = u.size() / cs, n = sz - n1 + m;
    if (n > max()) length_error(env);
    uint64_t cap = capacity(s);
    if (n > cap) reallocate(s, sso_recommended_capacity(std::min(max(), std::max(n, 2 * cap)), cs), pos);
    write_units(at(data(s), pos), u);
    write_units(at(data(s), pos + m), tail);
    set_size(s, n);
  }
  // The checks of the members marked R: pos within the string.
  void check(GuestAddr s, uint64_t pos) const {
    if (pos > size(s)) out_of_range(env);
  }
  std::string substr(GuestAddr s, uint64_t pos, uint64_t n) const {
    check(s, pos);
    return units(at(data(s), pos), std::min(n, size(s) - pos));
  }
  // -1, 0 or +1: bytes unsigned, wide units signed, then the lengths.
  int32_t compare(const std::string& a, const std::string& b) const {
    uint64_t na = a.size() / cs, nb = b.size() / cs;
    for (uint64_t i = 0; i < std::min(na, nb); i++) {
      uint32_t x = unit(a, i), y = unit(b, i);
      if (x == y) continue;
      bool less = cs == 1 ? x < y : int32_t(x) < int32_t(y);
      return less ? -1 : 1;
    }
    return na == nb ? 0 : na < nb ? -1 : 1;
  }
};

template <uint32_t CS>
Sso sso(Environment& env) {
  return Sso(env, CS);
}

// ---- members (CS = character size) ----

template <uint32_t CS>
GuestAddr m_copy(Environment& env, GuestAddr self, GuestAddr src) {
  Sso st = sso<CS>(env);
  if (st.is_long(src))
    st.init(self, st.chars(src), 0);
  else
    st.write_units(self, st.units(src, 12 / CS));
  return self;
}
template <uint32_t CS>
GuestAddr m_copy_sub(Environment& env, GuestAddr self, GuestAddr src, uint32_t pos, uint32_t n, GuestAddr) {
  Sso st = sso<CS>(env);
  st.init(self, st.substr(src, pos, n), 0);
  return self;
}
template <uint32_t CS>
GuestAddr m_dtor(Environment& env, GuestAddr self) {
  Sso st = sso<CS>(env);
  if (st.is_long(self)) env_heap(env).free(st.data(self));
  return self;
}
template <uint32_t CS>
GuestAddr m_assign_string(Environment& env, GuestAddr self, GuestAddr src) {
  Sso st = sso<CS>(env);
  if (self != src) st.replace(self, 0, kNpos, st.chars(src));
  return self;
}
GuestAddr s_assign_char(Environment& env, GuestAddr self, uint32_t c) {
  Sso st = sso<1>(env);
  st.replace(self, 0, kNpos, st.fill(1, c));
  return self;
}
template <uint32_t CS>
void m_init_buf(Environment& env, GuestAddr self, GuestAddr s, uint32_t n) {
  Sso st = sso<CS>(env);
  if (n > st.max()) length_error(env);
  st.init(self, st.units(s, n), 0);
}
template <uint32_t CS>
void m_init_reserve(Environment& env, GuestAddr self, GuestAddr s, uint32_t n, uint32_t reserve) {
  Sso st = sso<CS>(env);
  if (reserve > st.max()) length_error(env);
  st.init(self, st.units(s, n), reserve);
}
template <uint32_t CS>
void m_init_fill(Environment& env, GuestAddr self, uint32_t n, uint32_t c) {
  Sso st = sso<CS>(env);
  if (n > st.max()) length_error(env);
  st.init(self, st.fill(n, c), 0);
}
template <uint32_t CS>
GuestAddr m_append_cstr(Environment& env, GuestAddr self, GuestAddr s) {
  Sso st = sso<CS>(env);
  st.replace(self, st.size(self), 0, st.cstring(s));
  return self;
}
template <uint32_t CS>
GuestAddr m_append_buf(Environment& env, GuestAddr self, GuestAddr s, uint32_t n) {
  Sso st = sso<CS>(env);
  st.replace(self, st.size(self), 0, st.units(s, n));
  return self;
}
// Adds n copies of c at pos in place of n1 characters; the size is checked before the copies.
void fill_at(const Sso& st, GuestAddr self, uint64_t pos, uint64_t n1, uint64_t n, uint32_t c) {
  uint64_t sz = st.size(self);
  if (sz - std::min(n1, sz - pos) + n > st.max()) length_error(st.env);
  st.replace(self, pos, n1, st.fill(n, c));
}
GuestAddr s_append_fill(Environment& env, GuestAddr self, uint32_t n, uint32_t c) {
  Sso st = sso<1>(env);
  fill_at(st, self, st.size(self), 0, n, c);
  return self;
}
template <uint32_t CS>
GuestAddr m_assign_cstr(Environment& env, GuestAddr self, GuestAddr s) {
  Sso st = sso<CS>(env);
  st.replace(self, 0, kNpos, st.cstring(s));
  return self;
}
GuestAddr s_assign_buf(Environment& env, GuestAddr self, GuestAddr s, uint32_t n) {
  Sso st = sso<1>(env);
  st.replace(self, 0, kNpos, st.units(s, n));
  return self;
}
GuestAddr s_assign_sub(Environment& env, GuestAddr self, GuestAddr src, uint32_t pos, uint32_t n) {
  Sso st = sso<1>(env);
  st.replace(self, 0, kNpos, st.substr(src, pos, n));
  return self;
}
GuestAddr s_assign_fill(Environment& env, GuestAddr self, uint32_t n, uint32_t c) {
  Sso st = sso<1>(env);
  fill_at(st, self, 0, kNpos, n, c);
  return self;
}
GuestAddr s_insert_iter(Environment& env, GuestAddr self, GuestAddr p, uint32_t c) {
  Sso st = sso<1>(env);
  uint64_t offset = uint32_t(p - st.data(self));
  if (offset > st.size(self)) env_guest_crash(env, "std::__1::string::insert with an iterator outside the string");
  st.replace(self, offset, 0, st.fill(1, c));
  return st.data(self) + GuestAddr(offset);
}
template <uint32_t CS>
GuestAddr m_insert_cstr(Environment& env, GuestAddr self, uint32_t pos, GuestAddr s) {
  Sso st = sso<CS>(env);
  st.check(self, pos);
  st.replace(self, pos, 0, st.cstring(s));
  return self;
}
GuestAddr s_insert_buf(Environment& env, GuestAddr self, uint32_t pos, GuestAddr s, uint32_t n) {
  Sso st = sso<1>(env);
  st.check(self, pos);
  st.replace(self, pos, 0, st.units(s, n));
  return self;
}
template <uint32_t CS>
GuestAddr m_erase(Environment& env, GuestAddr self, uint32_t pos, uint32_t n) {
  Sso st = sso<CS>(env);
  st.check(self, pos);
  st.replace(self, pos, n, {});
  return self;
}
void s_resize(Environment& env, GuestAddr self, uint32_t n, uint32_t c) {
  Sso st = sso<1>(env);
  uint64_t sz = st.size(self);
  if (n <= sz)
    st.set_size(self, n);
  else
    fill_at(st, self, sz, 0, n - sz, c);
}
template <uint32_t CS>
GuestAddr m_replace_cstr(Environment& env, GuestAddr self, uint32_t pos, uint32_t n1, GuestAddr s) {
  Sso st = sso<CS>(env);
  st.check(self, pos);
  st.replace(self, pos, n1, st.cstring(s));
  return self;
}
GuestAddr s_replace_buf(Environment& env, GuestAddr self, uint32_t pos, uint32_t n1, GuestAddr s, uint32_t n2) {
  Sso st = sso<1>(env);
  st.check(self, pos);
  st.replace(self, pos, n1, st.units(s, n2));
  return self;
}
template <uint32_t CS>
void m_reserve(Environment& env, GuestAddr self, uint32_t n) {
  Sso st = sso<CS>(env);
  if (n > st.max()) length_error(env);
  uint64_t sz = st.size(self);
  uint64_t target = sso_recommended_capacity(std::max<uint64_t>(n, sz), CS);
  if (target == st.capacity(self)) return;
  st.reallocate(self, target, sz);
  st.set_size(self, sz);
}
void s_grow_by(Environment& env, GuestAddr self, uint32_t old_cap, uint32_t delta_cap, uint32_t old_sz,
               uint32_t n_copy, uint32_t n_del, uint32_t n_add) {
  Sso st = sso<1>(env);
  if (delta_cap > 0x7FFFFFEEu - std::min(old_cap, 0x7FFFFFEEu)) length_error(env);
  uint64_t bytes = old_cap < 0x3FFFFFE7u
                       ? sso_recommended_capacity(std::max<uint64_t>(uint64_t(old_cap) + delta_cap, 2ull * old_cap), 1) + 1
                       : 0x7FFFFFEF;
  // The two copied ranges lie inside the old characters and the new buffer, or nothing moves.
  uint64_t moved = uint64_t(old_sz) >= uint64_t(n_del) + n_copy ? old_sz - n_del - n_copy : 0;
  if (n_copy > old_sz || uint64_t(n_copy) + n_add + moved > bytes)
    env_guest_crash(env, "std::__1::string::__grow_by with sizes outside the string");
  GuestAddr old = st.data(self);
  std::string head = st.units(old, n_copy), tail = st.units(old + n_copy + n_del, moved);
  GuestAddr buf = env_heap(env).alloc(GuestSize(bytes));
  st.write_units(buf, head);
  st.write_units(buf + n_copy + n_add, tail);
  if (old_cap != 10) env_heap(env).free(old);
  env_memory(env).write_u32(self, uint32_t(bytes) | 1);
  env_memory(env).write_u32(self + 8, buf);
}
template <uint32_t CS>
void m_push_back(Environment& env, GuestAddr self, uint32_t c) {
  Sso st = sso<CS>(env);
  uint64_t sz = st.size(self);
  if (sz < st.capacity(self)) {
    st.put(st.at(st.data(self), sz), c);
    st.set_size(self, sz + 1);
  } else {
    st.replace(self, sz, 0, st.fill(1, c));
  }
}
template <uint32_t CS>
uint32_t m_find_char(Environment& env, GuestAddr self, uint32_t c, uint32_t pos) {
  Sso st = sso<CS>(env);
  std::string h = st.chars(self);
  if (CS == 1) c &= 0xFF;
  for (uint64_t i = pos; i < h.size() / CS; i++)
    if (st.unit(h, i) == c) return uint32_t(i);
  return kNpos;
}
uint32_t s_find_buf(Environment& env, GuestAddr self, GuestAddr s, uint32_t pos, uint32_t n) {
  Sso st = sso<1>(env);
  std::string h = st.chars(self);
  if (n == 0) return pos <= h.size() ? pos : kNpos;
  std::string needle = st.units(s, n);
  if (pos > h.size()) return kNpos;
  size_t at = h.find(needle, pos);
  return at == std::string::npos ? kNpos : uint32_t(at);
}
uint32_t s_find_first_of(Environment& env, GuestAddr self, GuestAddr s, uint32_t pos, uint32_t n) {
  Sso st = sso<1>(env);
  if (n == 0) return kNpos;
  std::string h = st.chars(self), set = st.units(s, n);
  for (uint64_t i = pos; i < h.size(); i++)
    if (set.find(h[i]) != std::string::npos) return uint32_t(i);
  return kNpos;
}
template <uint32_t CS>
uint32_t m_rfind_char(Environment& env, GuestAddr self, uint32_t c, uint32_t pos) {
  Sso st = sso<CS>(env);
  std::string h = st.chars(self);
  uint64_t n = h.size() / CS;
  if (n == 0) return kNpos;
  if (CS == 1) c &= 0xFF;
  for (uint64_t i = std::min<uint64_t>(pos, n - 1);; i--) {
    if (st.unit(h, i) == c) return uint32_t(i);
    if (i == 0) return kNpos;
  }
}
template <uint32_t CS>
int32_t m_compare_cstr(Environment& env, GuestAddr self, GuestAddr s) {
  Sso st = sso<CS>(env);
  return st.compare(st.chars(self), st.cstring(s));
}
int32_t s_compare_sub(Environment& env, GuestAddr self, uint32_t pos, uint32_t n, GuestAddr s) {
  Sso st = sso<1>(env);
  return st.compare(st.substr(self, pos, n), st.cstring(s));
}
void throw_string_length(Environment& env, GuestAddr) { length_error(env); }
void throw_vector_length(Environment& env, GuestAddr) { cxx_throw_std_exception(env, "St12length_error", "vector"); }
void throw_vector_range(Environment& env, GuestAddr) { cxx_throw_std_exception(env, "St12out_of_range", "vector"); }

// ---- shared and weak counts: {vptr, shared owners - 1, weak owners - 1} ----

constexpr GuestAddr kShared = 4, kWeak = 8, kOnZeroShared = 8, kOnZeroSharedWeak = 16;

void add_to(Environment& env, GuestAddr word, int32_t delta) {
  env_memory(env).write_u32(word, env_memory(env).read_u32(word) + uint32_t(delta));
}
void sw_add_shared(Environment& env, GuestAddr self) { add_to(env, self + kShared, 1); }
void sw_add_weak(Environment& env, GuestAddr self) { add_to(env, self + kWeak, 1); }
void call_slot(Environment& env, GuestAddr self, GuestAddr slot) {
  const GuestMemory& mem = env_memory(env);
  objc_call_guest(env, mem.read_u32(mem.read_u32(self) + slot), {self});
}
void sw_release_weak(Environment& env, GuestAddr self) {
  uint32_t old = env_memory(env).read_u32(self + kWeak);
  env_memory(env).write_u32(self + kWeak, old - 1);
  if (old == 0) call_slot(env, self, kOnZeroSharedWeak);
}
void sw_release_shared(Environment& env, GuestAddr self) {
  uint32_t old = env_memory(env).read_u32(self + kShared);
  env_memory(env).write_u32(self + kShared, old - 1);
  if (old != 0) return;
  call_slot(env, self, kOnZeroShared);
  sw_release_weak(env, self);
}
GuestAddr sw_lock(Environment& env, GuestAddr self) {
  uint32_t owners = env_memory(env).read_u32(self + kShared);
  if (owners == 0xFFFFFFFF) return 0;
  env_memory(env).write_u32(self + kShared, owners + 1);
  return self;
}

// ---- random_device, __rs_default, __next_prime, __sort ----

GuestAddr rd_ctor(Environment& env, GuestAddr self, GuestAddr token) {
  std::string text = utf8_lossy(Sso(env, 1).chars(token));
  if (text != "/dev/urandom" && text != "/dev/random")
    env_guest_crash(env, "std::random_device with token \"" + text +
                             "\" is not implemented (only /dev/urandom and /dev/random)");
  env_memory(env).write_u32(self, 0);
  return self;
}
uint32_t rd_call(Environment& env, GuestAddr) { return libc_arc4random_next(env); }
uint32_t rs_call(Environment& env, GuestAddr) {
  uint64_t& state = env_libc(env).arc4random_state;
  state += 0x9E3779B97F4A7C15ull;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return uint32_t(z);
}
uint32_t next_prime(Environment& env, uint32_t n) {
  if (n > 0xFFFFFFFBu) cxx_throw_std_exception(env, "St14overflow_error", "__next_prime overflow");
  uint64_t i = std::max<uint32_t>(n, 2);
  if (i <= 3) return uint32_t(i);
  if (i % 2 == 0) i++;
  for (;; i += 2) {
    bool prime = true;
    for (uint64_t d = 3; d * d <= i; d += 2)
      if (i % d == 0) {
        prime = false;
        break;
      }
    if (prime) return uint32_t(i);
  }
}
// A stable sort with "less than" alone: NaNs compare neither way, so each stays where the
// merge leaves it among its neighbours.
void sort_floats(Environment& env, GuestAddr first, GuestAddr last, GuestAddr) {
  if (first >= last) return;
  uint32_t n = (last - first) / 4;
  if (!n) return;
  auto bytes = env_memory(env).bytes(first, n * 4);
  std::vector<float> v(n);
  std::memcpy(v.data(), bytes.data(), n * 4);
  std::stable_sort(v.begin(), v.end(), [](float a, float b) { return a < b; });
  std::memcpy(bytes.data(), v.data(), n * 4);
}
GuestAddr runtime_error_from_string(Environment& env, GuestAddr self, GuestAddr str) {
  cxx_std_exception_init(env, self, "St13runtime_error", Sso(env, 1).chars(str));
  return self;
}

// ---- bad_weak_ptr ----

GuestAddr bad_weak_ptr_what(Environment& env, GuestAddr) {
  auto& names = env_cxx(env).names;
  if (auto it = names.find(std::string_view("bad_weak_ptr.what")); it != names.end()) return it->second;
  GuestAddr text = mem_static_alloc(env, 13);
  env_memory(env).write_cstr(text, "bad_weak_ptr");
  names.emplace("bad_weak_ptr.what", text);
  return text;
}
void bad_weak_ptr_delete(Environment& env, GuestAddr self) { env_heap(env).free(self); }
GuestAddr trampoline(Environment& env, std::string_view name, HostFn fn) {
  return dyld_trampoline_address(dyld_register_host_trampoline(env, name, fn));
}
GuestAddr shared_weak_count_typeinfo(Environment& env) {
  return cxx_typeinfo_for_name(env, "NSt3__119__shared_weak_countE");
}
GuestAddr bad_weak_ptr_typeinfo(Environment& env) { return cxx_typeinfo_for_name(env, "NSt3__112bad_weak_ptrE"); }
GuestAddr bad_weak_ptr_vtable(Environment& env) {
  auto& names = env_cxx(env).names;
  if (auto it = names.find(std::string_view("vt.bad_weak_ptr")); it != names.end()) return it->second;
  const uint32_t words[] = {
      0, bad_weak_ptr_typeinfo(env),
      trampoline(env, "std::bad_weak_ptr::~bad_weak_ptr()", host_stub_return_self),
      trampoline(env, "std::bad_weak_ptr::~bad_weak_ptr() deleting", host_fn<&bad_weak_ptr_delete>),
      trampoline(env, "std::bad_weak_ptr::what()", host_fn<&bad_weak_ptr_what>)};
  GuestAddr vt = mem_static_alloc(env, 20);
  for (uint32_t i = 0; i < 5; i++) env_memory(env).write_u32(vt + 4 * i, words[i]);
  names.emplace("vt.bad_weak_ptr", vt);
  return vt;
}

#define VH_S "__ZNSt3__112basic_stringIcNS_11char_traitsIcEENS_9allocatorIcEEE"
#define VH_KS "__ZNKSt3__112basic_stringIcNS_11char_traitsIcEENS_9allocatorIcEEE"
#define VH_W "__ZNSt3__112basic_stringIwNS_11char_traitsIwEENS_9allocatorIwEEE"
#define VH_KW "__ZNKSt3__112basic_stringIwNS_11char_traitsIwEENS_9allocatorIwEEE"
#define VH_SW "__ZNSt3__119__shared_weak_count"
constexpr HostFunctionEntry kLibcxxFunctions[] = {
    {VH_S "C1ERKS5_", host_fn<&m_copy<1>>},
    {VH_S "C2ERKS5_", host_fn<&m_copy<1>>},
    {VH_S "C1ERKS5_mmRKS4_", host_fn<&m_copy_sub<1>>},
    {VH_S "C2ERKS5_mmRKS4_", host_fn<&m_copy_sub<1>>},
    {VH_S "D1Ev", host_fn<&m_dtor<1>>},
    {VH_S "D2Ev", host_fn<&m_dtor<1>>},
    {VH_S "aSERKS5_", host_fn<&m_assign_string<1>>},
    {VH_S "aSEc", host_fn<&s_assign_char>},
    {VH_S "6__initEPKcm", host_fn<&m_init_buf<1>>},
    {VH_S "6__initEPKcmm", host_fn<&m_init_reserve<1>>},
    {VH_S "6__initEmc", host_fn<&m_init_fill<1>>},
    {VH_S "6appendEPKc", host_fn<&m_append_cstr<1>>},
    {VH_S "6appendEPKcm", host_fn<&m_append_buf<1>>},
    {VH_S "6appendEmc", host_fn<&s_append_fill>},
    {VH_S "6assignEPKc", host_fn<&m_assign_cstr<1>>},
    {VH_S "6assignEPKcm", host_fn<&s_assign_buf>},
    {VH_S "6assignERKS5_mm", host_fn<&s_assign_sub>},
    {VH_S "6assignEmc", host_fn<&s_assign_fill>},
    {VH_S "6insertENS_11__wrap_iterIPKcEEc", host_fn<&s_insert_iter>},
    {VH_S "6insertEmPKc", host_fn<&m_insert_cstr<1>>},
    {VH_S "6insertEmPKcm", host_fn<&s_insert_buf>},
    {VH_S "5eraseEmm", host_fn<&m_erase<1>>},
    {VH_S "6resizeEmc", host_fn<&s_resize>},
    {VH_S "7replaceEmmPKc", host_fn<&m_replace_cstr<1>>},
    {VH_S "7replaceEmmPKcm", host_fn<&s_replace_buf>},
    {VH_S "7reserveEm", host_fn<&m_reserve<1>>},
    {VH_S "9__grow_byEmmmmmm", host_fn<&s_grow_by>},
    {VH_S "9push_backEc", host_fn<&m_push_back<1>>},
    {VH_KS "4findEcm", host_fn<&m_find_char<1>>},
    {VH_KS "4findEPKcmm", host_fn<&s_find_buf>},
    {VH_KS "13find_first_ofEPKcmm", host_fn<&s_find_first_of>},
    {VH_KS "5rfindEcm", host_fn<&m_rfind_char<1>>},
    {VH_KS "7compareEPKc", host_fn<&m_compare_cstr<1>>},
    {VH_KS "7compareEmmPKc", host_fn<&s_compare_sub>},
    {"__ZNKSt3__121__basic_string_commonILb1EE20__throw_length_errorEv", host_fn<&throw_string_length>},
    {"__ZNKSt3__120__vector_base_commonILb1EE20__throw_length_errorEv", host_fn<&throw_vector_length>},
    {"__ZNKSt3__120__vector_base_commonILb1EE20__throw_out_of_rangeEv", host_fn<&throw_vector_range>},
    {VH_W "C1ERKS5_", host_fn<&m_copy<4>>},
    {VH_W "C2ERKS5_", host_fn<&m_copy<4>>},
    {VH_W "C1ERKS5_mmRKS4_", host_fn<&m_copy_sub<4>>},
    {VH_W "C2ERKS5_mmRKS4_", host_fn<&m_copy_sub<4>>},
    {VH_W "D1Ev", host_fn<&m_dtor<4>>},
    {VH_W "D2Ev", host_fn<&m_dtor<4>>},
    {VH_W "aSERKS5_", host_fn<&m_assign_string<4>>},
    {VH_W "6__initEPKwm", host_fn<&m_init_buf<4>>},
    {VH_W "6__initEPKwmm", host_fn<&m_init_reserve<4>>},
    {VH_W "6__initEmw", host_fn<&m_init_fill<4>>},
    {VH_W "6appendEPKw", host_fn<&m_append_cstr<4>>},
    {VH_W "6appendEPKwm", host_fn<&m_append_buf<4>>},
    {VH_W "6assignEPKw", host_fn<&m_assign_cstr<4>>},
    {VH_W "6insertEmPKw", host_fn<&m_insert_cstr<4>>},
    {VH_W "5eraseEmm", host_fn<&m_erase<4>>},
    {VH_W "7replaceEmmPKw", host_fn<&m_replace_cstr<4>>},
    {VH_W "7reserveEm", host_fn<&m_reserve<4>>},
    {VH_W "9push_backEw", host_fn<&m_push_back<4>>},
    {VH_KW "4findEwm", host_fn<&m_find_char<4>>},
    {VH_KW "5rfindEwm", host_fn<&m_rfind_char<4>>},
    {VH_KW "7compareEPKw", host_fn<&m_compare_cstr<4>>},
    {VH_SW "12__add_sharedEv", host_fn<&sw_add_shared>},
    {VH_SW "10__add_weakEv", host_fn<&sw_add_weak>},
    {VH_SW "16__release_sharedEv", host_fn<&sw_release_shared>},
    {VH_SW "14__release_weakEv", host_fn<&sw_release_weak>},
    {VH_SW "4lockEv", host_fn<&sw_lock>},
    {"__ZNKSt3__119__shared_weak_count13__get_deleterERKSt9type_info", host_stub_return_zero},
    {VH_SW "D2Ev", host_stub_return_self},
    {"__ZNSt3__112bad_weak_ptrD1Ev", host_stub_return_self},
    {"__ZNSt3__112bad_weak_ptrD2Ev", host_stub_return_self},
    {"__ZNSt3__113random_deviceC1ERKNS_12basic_stringIcNS_11char_traitsIcEENS_9allocatorIcEEEE", host_fn<&rd_ctor>},
    {"__ZNSt3__113random_deviceD1Ev", host_stub_return_self},
    {"__ZNSt3__113random_deviceclEv", host_fn<&rd_call>},
    {"__ZNSt3__18__rs_getEv", host_stub_return_self},
    {"__ZNSt3__112__rs_defaultD1Ev", host_stub_return_self},
    {"__ZNSt3__112__rs_defaultclEv", host_fn<&rs_call>},
    {"__ZNSt3__112__next_primeEm", host_fn<&next_prime>},
    {"__ZNSt3__16__sortIRNS_6__lessIffEEPfEEvT0_S5_T_", host_fn<&sort_floats>},
    {"__ZNSt13runtime_errorC1ERKNSt3__112basic_stringIcNS0_11char_traitsIcEENS0_9allocatorIcEEEE",
     host_fn<&runtime_error_from_string>},
    {"__ZNSt13runtime_errorC2ERKNSt3__112basic_stringIcNS0_11char_traitsIcEENS0_9allocatorIcEEEE",
     host_fn<&runtime_error_from_string>},
};
#undef VH_S
#undef VH_KS
#undef VH_W
#undef VH_KW
#undef VH_SW

constexpr DataSymbolEntry kLibcxxDataSymbols[] = {
    {"__ZTINSt3__119__shared_weak_countE", &shared_weak_count_typeinfo},
    {"__ZTINSt3__112bad_weak_ptrE", &bad_weak_ptr_typeinfo},
    {"__ZTVNSt3__112bad_weak_ptrE", &bad_weak_ptr_vtable},
};

}  // namespace

void cxx_sso_init(Environment& env, GuestAddr string, uint32_t char_size, std::string_view units,
                  uint64_t min_capacity) {
  Sso(env, char_size).init(string, units, min_capacity);
}

std::span<const HostFunctionEntry> cxx_libcxx_functions() { return kLibcxxFunctions; }
std::span<const DataSymbolEntry> cxx_libcxx_data_symbols() { return kLibcxxDataSymbols; }

}  // namespace vh
