#include "runtime/cxx/string.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/cxx/state.h"
#include "runtime/cxx/stdexcept.h"
#include "runtime/libc/libc_env.h"
#include "common/text.h"

namespace vh {

uint64_t cxx_string_capacity_rule(uint64_t capacity, uint64_t old) {
  if (capacity <= old) return capacity;
  uint64_t c = std::max(capacity, 2 * old);
  // 12 header bytes, the terminator and 16 bytes of the heap's own: end on a page boundary.
  constexpr uint64_t kPage = 4096, kOverhead = 29;
  if (c + kOverhead > kPage) c += kPage - (c + kOverhead) % kPage;
  return c;
}

uint64_t cxx_wstring_capacity_rule(uint64_t capacity, uint64_t old) {
  return capacity > old && 2 * old >= capacity ? 2 * old : capacity;
}

namespace {

// The operations of both string kinds: U is the character unit (uint8_t or uint32_t).
template <class U>
struct Cow {
  static constexpr bool kWide = sizeof(U) == 4;
  using Units = std::vector<U>;

  Environment& env;
  const GuestMemory& mem;
  explicit Cow(Environment& e) : env(e), mem(env_memory(e)) {}

  GuestAddr empty() const {
    GuestAddr& cell = kWide ? env_cxx(env).empty_wrep : env_cxx(env).empty_rep;
    if (!cell) {
      GuestAddr rep = mem_static_alloc(env, 16);
      mem.fill(rep, 0, 16);
      cell = rep;
    }
    return cell;
  }

  GuestAddr word(GuestAddr obj) const { return mem.read_u32(obj); }
  GuestAddr rep(GuestAddr obj) const { return word(obj) - kRepChars; }
  uint32_t length(GuestAddr r) const { return mem.read_u32(r + kRepLength); }
  uint32_t capacity(GuestAddr r) const { return mem.read_u32(r + kRepCapacity); }
  int32_t count(GuestAddr r) const { return int32_t(mem.read_u32(r + kRepCount)); }
  uint32_t size(GuestAddr obj) const { return length(rep(obj)); }
  GuestAddr at(GuestAddr chars, uint64_t i) const { return chars + GuestAddr(i * sizeof(U)); }

  void put(GuestAddr a, U v) const {
    if constexpr (kWide)
      mem.write_u32(a, v);
    else
      mem.write_u8(a, v);
  }

  // A host copy of n units at the address (checked as one range first).
  Units units(GuestAddr a, uint64_t n) const {
    if (!n) return {};
    const uint8_t* src = mem.check(a, n * sizeof(U));  // before any host buffer is made
    Units out(n);
    std::memcpy(out.data(), src, n * sizeof(U));
    return out;
  }
  Units chars(GuestAddr obj) const { return units(word(obj), size(obj)); }
  // A C string: up to its 0 unit (wide: at most 0x1000001 units).
  Units cstring(GuestAddr a) const {
    if constexpr (!kWide) {
      std::string_view b = mem.cstr_bytes(a);
      return Units(b.begin(), b.end());
    } else {
      Units out;
      for (uint32_t i = 0; i < 0x1000001; i++) {
        uint32_t u = mem.read_u32(a + 4 * i);
        if (!u) break;
        out.push_back(u);
      }
      return out;
    }
  }

  [[noreturn]] void length_error() const { cxx_throw_std_exception(env, "St12length_error", "basic_string::_S_create"); }
  [[noreturn]] void out_of_range(const char* what) const { cxx_throw_std_exception(env, "St12out_of_range", what); }

  GuestAddr create(uint64_t cap, uint64_t old) const {
    uint64_t c = kWide ? cxx_wstring_capacity_rule(cap, old) : cxx_string_capacity_rule(cap, old);
    if (c > (kWide ? kWstringMaxCapacity : kStringMaxCapacity)) length_error();
    GuestAddr r = env_heap(env).alloc(GuestSize(kWide ? c * 4 + 16 : c + 13));
    mem.write_u32(r + kRepLength, 0);
    mem.write_u32(r + kRepCapacity, uint32_t(c));
    mem.write_u32(r + kRepCount, 0);
    return r;
  }
  void set_length(GuestAddr r, uint64_t n) const {
    mem.write_u32(r + kRepCount, 0);
    mem.write_u32(r + kRepLength, uint32_t(n));
    put(at(r + kRepChars, n), 0);
  }
  GuestAddr from_units(const Units& u) const {
    if (u.empty()) return empty();
    GuestAddr r = create(u.size(), 0);
    std::memcpy(mem.check_write(r + kRepChars, u.size() * sizeof(U)), u.data(), u.size() * sizeof(U));
    set_length(r, u.size());
    return r;
  }

  void destroy(GuestAddr r) const {
    if (r == empty()) return;
    if (!env_heap(env).free(r))
      env_guest_crash(env, std::string(kWide ? "std::wstring" : "std::string") + "::_Rep::_M_destroy of invalid rep " +
                               hex_text(r));
  }
  void release_rep(GuestAddr r) const {
    if (r == empty()) return;
    int32_t c = count(r);
    if (c <= 0)
      destroy(r);
    else
      mem.write_u32(r + kRepCount, uint32_t(c - 1));
  }
  GuestAddr grab(GuestAddr source) const {
    GuestAddr r = rep(source);
    if (r == empty()) return r;
    if (count(r) >= 0) {
      mem.write_u32(r + kRepCount, uint32_t(count(r) + 1));
      return r;
    }
    return from_units(chars(source));
  }
  // The object takes rep r (characters at r + 12), then lets its old rep go.
  void take(GuestAddr obj, GuestAddr r) const {
    GuestAddr old = rep(obj);
    mem.write_u32(obj, r + kRepChars);
    release_rep(old);
  }

  // Makes room to replace len1 units at pos by len2 units that the caller writes.
  void mutate(GuestAddr obj, uint64_t pos, uint64_t len1, uint64_t len2) const {
    GuestAddr r = rep(obj);
    uint64_t n = length(r), m = n + len2 - len1, tail = n - pos - len1;
    if (m > (kWide ? kWstringMaxCapacity : kStringMaxCapacity)) length_error();
    GuestAddr w = word(obj);
    if (m > capacity(r) || count(r) > 0) {
      GuestAddr fresh = create(m, capacity(r));
      if (pos) mem.copy_within(w, fresh + kRepChars, GuestSize(pos * sizeof(U)));
      if (tail) mem.copy_within(at(w, pos + len1), at(fresh + kRepChars, pos + len2), GuestSize(tail * sizeof(U)));
      release_rep(r);
      mem.write_u32(obj, fresh + kRepChars);
    } else if (tail && len1 != len2) {
      mem.copy_within(at(w, pos + len1), at(w, pos + len2), GuestSize(tail * sizeof(U)));
    }
    if (rep(obj) != empty()) set_length(rep(obj), m);
  }
  void leak(GuestAddr obj) const {
    if (rep(obj) == empty()) return;
    if (count(rep(obj)) > 0) mutate(obj, 0, 0, 0);
    mem.write_u32(rep(obj) + kRepCount, 0xFFFFFFFF);
  }
  void check_pos(GuestAddr obj, uint64_t pos, const char* what) const {
    if (pos > size(obj)) out_of_range(what);
  }
  uint64_t clamp(GuestAddr obj, uint64_t pos, uint64_t n) const { return std::min<uint64_t>(n, size(obj) - pos); }

  void replace(GuestAddr obj, uint64_t pos, uint64_t len1, const Units& u) const {
    check_pos(obj, pos, "basic_string::replace");
    mutate(obj, pos, clamp(obj, pos, len1), u.size());
    if (!u.empty()) std::memcpy(mem.check_write(at(word(obj), pos), u.size() * sizeof(U)), u.data(), u.size() * sizeof(U));
  }
  // n copies of c in place of len1 units at pos; the size is checked before anything is made.
  void replace_fill(GuestAddr obj, uint64_t pos, uint64_t len1, uint64_t n, U c) const {
    check_pos(obj, pos, "basic_string::replace");
    mutate(obj, pos, clamp(obj, pos, len1), n);
    GuestAddr w = word(obj);
    if constexpr (kWide) {
      mem.check(at(w, pos), n * 4);
      for (uint64_t i = 0; i < n; i++) mem.write_u32(at(w, pos + i), c);
    } else {
      mem.fill(at(w, pos), c, GuestSize(n));
    }
  }
  void append(GuestAddr obj, const Units& u) const { replace(obj, size(obj), 0, u); }
  Units substr(GuestAddr obj, uint64_t pos, uint64_t n, const char* what) const {
    check_pos(obj, pos, what);
    return units(at(word(obj), pos), clamp(obj, pos, n));
  }
  void resize(GuestAddr obj, uint64_t n, U c) const {
    uint64_t s = size(obj);
    if (n == s) return;
    if (n < s)
      mutate(obj, n, s - n, 0);
    else
      replace_fill(obj, s, 0, n - s, c);
  }
  void reserve(GuestAddr obj, uint64_t n) const {
    GuestAddr r = rep(obj);
    if (n == capacity(r) && count(r) <= 0) return;
    uint64_t s = length(r);
    GuestAddr fresh = create(std::max(n, s), capacity(r));
    if (s) mem.copy_within(word(obj), fresh + kRepChars, GuestSize(s * sizeof(U)));
    set_length(fresh, s);
    take(obj, fresh);
  }
  void swap(GuestAddr a, GuestAddr b) const {
    for (GuestAddr obj : {a, b})
      if (rep(obj) != empty() && count(rep(obj)) < 0) mem.write_u32(rep(obj) + kRepCount, 0);
    GuestAddr wa = word(a);
    mem.write_u32(a, word(b));
    mem.write_u32(b, wa);
  }

  // ---- searches ----
  static bool match(const Units& hay, uint64_t i, const Units& s) {
    return std::equal(s.begin(), s.end(), hay.begin() + ptrdiff_t(i));
  }
  static bool in(const Units& set, U c) { return std::find(set.begin(), set.end(), c) != set.end(); }

  uint32_t find(GuestAddr obj, const Units& s, uint64_t pos) const {
    Units h = chars(obj);
    if (s.empty()) return pos <= h.size() ? uint32_t(pos) : kStringNpos;
    for (uint64_t i = pos; i + s.size() <= h.size(); i++)
      if (match(h, i, s)) return uint32_t(i);
    return kStringNpos;
  }
  uint32_t find_char(GuestAddr obj, U c, uint64_t pos) const {
    Units h = chars(obj);
    for (uint64_t i = pos; i < h.size(); i++)
      if (h[i] == c) return uint32_t(i);
    return kStringNpos;
  }
  uint32_t rfind(GuestAddr obj, const Units& s, uint64_t pos) const {
    Units h = chars(obj);
    if (s.size() > h.size()) return kStringNpos;
    uint64_t i = std::min<uint64_t>(pos, h.size() - s.size());
    for (;; i--) {
      if (match(h, i, s)) return uint32_t(i);
      if (i == 0) return kStringNpos;
    }
  }
  uint32_t rfind_char(GuestAddr obj, U c, uint64_t pos) const {
    Units h = chars(obj);
    if (h.empty()) return kStringNpos;
    for (uint64_t i = std::min<uint64_t>(pos, h.size() - 1);; i--) {
      if (h[i] == c) return uint32_t(i);
      if (i == 0) return kStringNpos;
    }
  }
  uint32_t find_first_of(GuestAddr obj, const Units& set, uint64_t pos, bool wanted) const {
    Units h = chars(obj);
    if (set.empty()) return !wanted && pos < h.size() ? uint32_t(pos) : kStringNpos;
    for (uint64_t i = pos; i < h.size(); i++)
      if (in(set, h[i]) == wanted) return uint32_t(i);
    return kStringNpos;
  }
  uint32_t find_last_of(GuestAddr obj, const Units& set, uint64_t pos) const {
    Units h = chars(obj);
    if (set.empty() || h.empty()) return kStringNpos;
    for (uint64_t i = std::min<uint64_t>(pos, h.size() - 1);; i--) {
      if (in(set, h[i])) return uint32_t(i);
      if (i == 0) return kStringNpos;
    }
  }
};

using Str = Cow<uint8_t>;
using WStr = Cow<uint32_t>;

Str::Units bytes_of(std::string_view b) { return Str::Units(b.begin(), b.end()); }

// std::string compare: unsigned bytes, the first difference, else the length difference.
int32_t compare_bytes(const Str::Units& a, const Str::Units& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; i++)
    if (a[i] != b[i]) return int32_t(a[i]) - int32_t(b[i]);
  return int32_t(uint32_t(a.size()) - uint32_t(b.size()));
}

// ---- members: templates serve std::string (uint8_t) and std::wstring (uint32_t) ----

GuestAddr s_ctor(Environment& env, GuestAddr self) {
  env_memory(env).write_u32(self, Str(env).empty() + kRepChars);
  return self;
}
template <class U>
GuestAddr m_copy(Environment& env, GuestAddr self, GuestAddr src) {
  env_memory(env).write_u32(self, Cow<U>(env).grab(src) + kRepChars);
  return self;
}
template <class U>
GuestAddr m_ctor_cstr(Environment& env, GuestAddr self, GuestAddr s, GuestAddr) {
  if (!s) cxx_throw_std_exception(env, "St11logic_error", "basic_string::_S_construct NULL not valid");
  Cow<U> st(env);
  env_memory(env).write_u32(self, st.from_units(st.cstring(s)) + kRepChars);
  return self;
}
template <class U>
GuestAddr m_ctor_buf(Environment& env, GuestAddr self, GuestAddr s, uint32_t n, GuestAddr) {
  Cow<U> st(env);
  env_memory(env).write_u32(self, st.from_units(st.units(s, n)) + kRepChars);
  return self;
}
template <class U>
GuestAddr m_ctor_sub(Environment& env, GuestAddr self, GuestAddr src, uint32_t pos, uint32_t n) {
  Cow<U> st(env);
  env_memory(env).write_u32(self, st.from_units(st.substr(src, pos, n, "basic_string::basic_string")) + kRepChars);
  return self;
}
template <class U>
GuestAddr m_ctor_fill(Environment& env, GuestAddr self, uint32_t n, uint32_t c, GuestAddr) {
  Cow<U> st(env);
  env_memory(env).write_u32(self, st.empty() + kRepChars);
  st.replace_fill(self, 0, 0, n, U(c));
  return self;
}
template <class U>
GuestAddr m_dtor(Environment& env, GuestAddr self) {
  Cow<U>(env).release_rep(Cow<U>(env).rep(self));
  return self;
}
template <class U>
GuestAddr m_assign(Environment& env, GuestAddr self, GuestAddr src) {
  Cow<U> st(env);
  if (st.word(self) != st.word(src)) st.take(self, st.grab(src));
  return self;
}
GuestAddr s_assign_cstr(Environment& env, GuestAddr self, GuestAddr s) {
  Str st(env);
  st.take(self, st.from_units(st.cstring(s)));
  return self;
}
template <class U>
GuestAddr m_assign_buf(Environment& env, GuestAddr self, GuestAddr s, uint32_t n) {
  Cow<U> st(env);
  st.take(self, st.from_units(st.units(s, n)));
  return self;
}
template <class U>
GuestAddr m_append(Environment& env, GuestAddr self, GuestAddr src) {
  Cow<U> st(env);
  st.append(self, st.chars(src));
  return self;
}
GuestAddr s_append_cstr(Environment& env, GuestAddr self, GuestAddr s) {
  Str st(env);
  st.append(self, st.cstring(s));
  return self;
}
template <class U>
GuestAddr m_append_buf(Environment& env, GuestAddr self, GuestAddr s, uint32_t n) {
  Cow<U> st(env);
  st.append(self, st.units(s, n));
  return self;
}
GuestAddr s_append_char(Environment& env, GuestAddr self, uint32_t c) {
  Str st(env);
  st.append(self, {uint8_t(c)});
  return self;
}
GuestAddr s_append_fill(Environment& env, GuestAddr self, uint32_t n, uint32_t c) {
  Str st(env);
  st.replace_fill(self, st.size(self), 0, n, uint8_t(c));
  return self;
}
GuestAddr s_append_sub(Environment& env, GuestAddr self, GuestAddr src, uint32_t pos, uint32_t n) {
  Str st(env);
  st.append(self, st.substr(src, pos, n, "basic_string::append"));
  return self;
}
GuestAddr s_replace(Environment& env, GuestAddr self, uint32_t pos, uint32_t n1, GuestAddr src) {
  Str st(env);
  st.replace(self, pos, n1, st.chars(src));
  return self;
}
GuestAddr s_replace_cstr(Environment& env, GuestAddr self, uint32_t pos, uint32_t n1, GuestAddr s) {
  Str st(env);
  st.replace(self, pos, n1, st.cstring(s));
  return self;
}
GuestAddr s_replace_buf(Environment& env, GuestAddr self, uint32_t pos, uint32_t n1, GuestAddr s, uint32_t n2) {
  Str st(env);
  st.replace(self, pos, n1, st.units(s, n2));
  return self;
}
GuestAddr s_replace_aux(Environment& env, GuestAddr self, uint32_t pos, uint32_t n1, uint32_t n2, uint32_t c) {
  Str(env).replace_fill(self, pos, n1, n2, uint8_t(c));
  return self;
}
GuestAddr s_erase(Environment& env, GuestAddr self, uint32_t pos, uint32_t n) {
  Str st(env);
  st.check_pos(self, pos, "basic_string::erase");
  st.mutate(self, pos, st.clamp(self, pos, n), 0);
  return self;
}
void s_clear(Environment& env, GuestAddr self) {
  Str st(env);
  st.mutate(self, 0, st.size(self), 0);
}
void s_resize(Environment& env, GuestAddr self, uint32_t n) { Str(env).resize(self, n, 0); }
void s_resize_fill(Environment& env, GuestAddr self, uint32_t n, uint32_t c) { Str(env).resize(self, n, uint8_t(c)); }
template <class U>
void m_reserve(Environment& env, GuestAddr self, uint32_t n) { Cow<U>(env).reserve(self, n); }
template <class U>
void m_swap(Environment& env, GuestAddr self, GuestAddr other) { Cow<U>(env).swap(self, other); }
uint32_t s_size(Environment& env, GuestAddr self) { return Str(env).size(self); }
uint32_t s_empty(Environment& env, GuestAddr self) { return Str(env).size(self) == 0; }
GuestAddr s_end_const(Environment& env, GuestAddr self) {
  Str st(env);
  return st.word(self) + st.size(self);
}
GuestAddr s_index_const(Environment& env, GuestAddr self, uint32_t pos) { return Str(env).word(self) + pos; }
// The writable accessors first leak the rep, so it is no longer shared.
GuestAddr leaked_word(Environment& env, GuestAddr self) {
  Str st(env);
  if (st.count(st.rep(self)) >= 0) st.leak(self);
  return st.word(self);
}
GuestAddr s_begin(Environment& env, GuestAddr self) { return leaked_word(env, self); }
GuestAddr s_end(Environment& env, GuestAddr self) {
  GuestAddr w = leaked_word(env, self);
  return w + Str(env).size(self);
}
GuestAddr s_index(Environment& env, GuestAddr self, uint32_t pos) { return leaked_word(env, self) + pos; }
template <class U>
void m_leak_hard(Environment& env, GuestAddr self) { Cow<U>(env).leak(self); }
template <class U>
void m_mutate(Environment& env, GuestAddr self, uint32_t pos, uint32_t n1, uint32_t n2) {
  Cow<U>(env).mutate(self, pos, n1, n2);
}

template <class U>
uint32_t m_find_buf(Environment& env, GuestAddr self, GuestAddr s, uint32_t pos, uint32_t n) {
  Cow<U> st(env);
  return st.find(self, st.units(s, n), pos);
}
uint32_t s_find_cstr(Environment& env, GuestAddr self, GuestAddr s, uint32_t pos) {
  Str st(env);
  return st.find(self, st.cstring(s), pos);
}
uint32_t s_find_str(Environment& env, GuestAddr self, GuestAddr other, uint32_t pos) {
  Str st(env);
  return st.find(self, st.chars(other), pos);
}
template <class U>
uint32_t m_find_char(Environment& env, GuestAddr self, uint32_t c, uint32_t pos) {
  return Cow<U>(env).find_char(self, U(c), pos);
}
uint32_t s_rfind_buf(Environment& env, GuestAddr self, GuestAddr s, uint32_t pos, uint32_t n) {
  Str st(env);
  return st.rfind(self, st.units(s, n), pos);
}
uint32_t s_rfind_cstr(Environment& env, GuestAddr self, GuestAddr s, uint32_t pos) {
  Str st(env);
  return st.rfind(self, st.cstring(s), pos);
}
template <class U>
uint32_t m_rfind_char(Environment& env, GuestAddr self, uint32_t c, uint32_t pos) {
  return Cow<U>(env).rfind_char(self, U(c), pos);
}
uint32_t s_find_first_of(Environment& env, GuestAddr self, GuestAddr s, uint32_t pos, uint32_t n) {
  Str st(env);
  return st.find_first_of(self, st.units(s, n), pos, true);
}
uint32_t s_find_first_not_of(Environment& env, GuestAddr self, GuestAddr s, uint32_t pos, uint32_t n) {
  Str st(env);
  return st.find_first_of(self, st.units(s, n), pos, false);
}
uint32_t s_find_last_of_buf(Environment& env, GuestAddr self, GuestAddr s, uint32_t pos, uint32_t n) {
  Str st(env);
  return st.find_last_of(self, st.units(s, n), pos);
}
uint32_t s_find_last_of_cstr(Environment& env, GuestAddr self, GuestAddr s, uint32_t pos) {
  Str st(env);
  return st.find_last_of(self, st.cstring(s), pos);
}
int32_t s_compare(Environment& env, GuestAddr self, GuestAddr other) {
  Str st(env);
  return compare_bytes(st.chars(self), st.chars(other));
}
int32_t s_compare_cstr(Environment& env, GuestAddr self, GuestAddr s) {
  Str st(env);
  return compare_bytes(st.chars(self), st.cstring(s));
}
int32_t s_compare_sub(Environment& env, GuestAddr self, uint32_t pos, uint32_t n, GuestAddr other) {
  Str st(env);
  return compare_bytes(st.substr(self, pos, n, "basic_string::compare"), st.chars(other));
}
int32_t s_compare_sub_cstr(Environment& env, GuestAddr self, uint32_t pos, uint32_t n, GuestAddr s) {
  Str st(env);
  return compare_bytes(st.substr(self, pos, n, "basic_string::compare"), st.cstring(s));
}
GuestAddr s_substr(Environment& env, GuestAddr result, GuestAddr self, uint32_t pos, uint32_t n) {
  Str st(env);
  GuestAddr r = st.from_units(st.substr(self, pos, n, "basic_string::substr"));
  env_memory(env).write_u32(result, r + kRepChars);
  return result;
}
GuestAddr s_empty_rep(Environment& env) { return Str(env).empty(); }
GuestAddr s_rep_refdata(Environment&, GuestAddr rep) { return rep + kRepChars; }
GuestAddr s_rep_create(Environment& env, uint32_t capacity, uint32_t old, GuestAddr) {
  return Str(env).create(capacity, old);
}
void s_rep_set_length(Environment& env, GuestAddr rep, uint32_t n) {
  Str st(env);
  if (rep != st.empty()) st.set_length(rep, n);
}
template <class U>
void m_rep_destroy(Environment& env, GuestAddr rep, GuestAddr) { Cow<U>(env).destroy(rep); }
void s_copy_chars(Environment& env, GuestAddr p, GuestAddr k1, GuestAddr k2) {
  if (k1 < k2) env_memory(env).copy_within(k1, p, k2 - k1);
}
GuestAddr s_alloc_hider(Environment& env, GuestAddr self, GuestAddr p, GuestAddr) {
  env_memory(env).write_u32(self, p);
  return self;
}

// ---- std::wstring members ----

int32_t w_compare_cstr(Environment& env, GuestAddr self, GuestAddr s) {
  WStr st(env);
  WStr::Units a = st.chars(self), b = st.cstring(s);
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; i++)
    if (a[i] != b[i]) return int32_t(a[i]) < int32_t(b[i]) ? -1 : 1;
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

GuestAddr empty_rep_symbol(Environment& env) { return Str(env).empty(); }
GuestAddr wide_empty_rep_symbol(Environment& env) { return WStr(env).empty(); }
template <bool Wide>
GuestAddr terminal_symbol(Environment& env) {
  GuestAddr& cell = Wide ? env_cxx(env).wterminal : env_cxx(env).terminal;
  if (!cell) {
    GuestAddr word = mem_static_alloc(env, 4);
    env_memory(env).write_u32(word, 0);
    cell = word;
  }
  return cell;
}

#define VH_WS "SbIwSt11char_traitsIwESaIwEE"

constexpr HostFunctionEntry kStringFunctions[] = {
    {"__ZNSsC1Ev", host_fn<&s_ctor>},
    {"__ZNSsC2Ev", host_fn<&s_ctor>},
    {"__ZNSsC1ERKSs", host_fn<&m_copy<uint8_t>>},
    {"__ZNSsC2ERKSs", host_fn<&m_copy<uint8_t>>},
    {"__ZNSsC1EPKcRKSaIcE", host_fn<&m_ctor_cstr<uint8_t>>},
    {"__ZNSsC2EPKcRKSaIcE", host_fn<&m_ctor_cstr<uint8_t>>},
    {"__ZNSsC1EPKcmRKSaIcE", host_fn<&m_ctor_buf<uint8_t>>},
    {"__ZNSsC2EPKcmRKSaIcE", host_fn<&m_ctor_buf<uint8_t>>},
    {"__ZNSsC1ERKSsmm", host_fn<&m_ctor_sub<uint8_t>>},
    {"__ZNSsC2ERKSsmm", host_fn<&m_ctor_sub<uint8_t>>},
    {"__ZNSsC1EmcRKSaIcE", host_fn<&m_ctor_fill<uint8_t>>},
    {"__ZNSsC2EmcRKSaIcE", host_fn<&m_ctor_fill<uint8_t>>},
    {"__ZNSsD1Ev", host_fn<&m_dtor<uint8_t>>},
    {"__ZNSsD2Ev", host_fn<&m_dtor<uint8_t>>},
    {"__ZNSsaSERKSs", host_fn<&m_assign<uint8_t>>},
    {"__ZNSs6assignERKSs", host_fn<&m_assign<uint8_t>>},
    {"__ZNSsaSEPKc", host_fn<&s_assign_cstr>},
    {"__ZNSs6assignEPKc", host_fn<&s_assign_cstr>},
    {"__ZNSs6assignEPKcm", host_fn<&m_assign_buf<uint8_t>>},
    {"__ZNSspLERKSs", host_fn<&m_append<uint8_t>>},
    {"__ZNSs6appendERKSs", host_fn<&m_append<uint8_t>>},
    {"__ZNSspLEPKc", host_fn<&s_append_cstr>},
    {"__ZNSs6appendEPKc", host_fn<&s_append_cstr>},
    {"__ZNSs6appendEPKcm", host_fn<&m_append_buf<uint8_t>>},
    {"__ZNSspLEc", host_fn<&s_append_char>},
    {"__ZNSs6appendEmc", host_fn<&s_append_fill>},
    {"__ZNSs6appendERKSsmm", host_fn<&s_append_sub>},
    {"__ZNSs7replaceEmmRKSs", host_fn<&s_replace>},
    {"__ZNSs7replaceEmmPKc", host_fn<&s_replace_cstr>},
    {"__ZNSs7replaceEmmPKcm", host_fn<&s_replace_buf>},
    {"__ZNSs14_M_replace_auxEmmmc", host_fn<&s_replace_aux>},
    {"__ZNSs5eraseEmm", host_fn<&s_erase>},
    {"__ZNSs5clearEv", host_fn<&s_clear>},
    {"__ZNSs6resizeEm", host_fn<&s_resize>},
    {"__ZNSs6resizeEmc", host_fn<&s_resize_fill>},
    {"__ZNSs7reserveEm", host_fn<&m_reserve<uint8_t>>},
    {"__ZNSs4swapERSs", host_fn<&m_swap<uint8_t>>},
    {"__ZNKSs4sizeEv", host_fn<&s_size>},
    {"__ZNKSs6lengthEv", host_fn<&s_size>},
    {"__ZNKSs5emptyEv", host_fn<&s_empty>},
    {"__ZNKSs4dataEv", host_stub_return_first_word},
    {"__ZNKSs5c_strEv", host_stub_return_first_word},
    {"__ZNKSs5beginEv", host_stub_return_first_word},
    {"__ZNKSs3endEv", host_fn<&s_end_const>},
    {"__ZNKSsixEm", host_fn<&s_index_const>},
    {"__ZNSs5beginEv", host_fn<&s_begin>},
    {"__ZNSs3endEv", host_fn<&s_end>},
    {"__ZNSs6rbeginEv", host_fn<&s_end>},
    {"__ZNSsixEm", host_fn<&s_index>},
    {"__ZNSs12_M_leak_hardEv", host_fn<&m_leak_hard<uint8_t>>},
    {"__ZNSs9_M_mutateEmmm", host_fn<&m_mutate<uint8_t>>},
    {"__ZNKSs4findEPKcmm", host_fn<&m_find_buf<uint8_t>>},
    {"__ZNKSs4findEPKcm", host_fn<&s_find_cstr>},
    {"__ZNKSs4findERKSsm", host_fn<&s_find_str>},
    {"__ZNKSs4findEcm", host_fn<&m_find_char<uint8_t>>},
    {"__ZNKSs5rfindEPKcmm", host_fn<&s_rfind_buf>},
    {"__ZNKSs5rfindEPKcm", host_fn<&s_rfind_cstr>},
    {"__ZNKSs5rfindEcm", host_fn<&m_rfind_char<uint8_t>>},
    {"__ZNKSs13find_first_ofEPKcmm", host_fn<&s_find_first_of>},
    {"__ZNKSs12find_last_ofEPKcmm", host_fn<&s_find_last_of_buf>},
    {"__ZNKSs12find_last_ofEPKcm", host_fn<&s_find_last_of_cstr>},
    {"__ZNKSs17find_first_not_ofEPKcmm", host_fn<&s_find_first_not_of>},
    {"__ZNKSs7compareERKSs", host_fn<&s_compare>},
    {"__ZNKSs7compareEPKc", host_fn<&s_compare_cstr>},
    {"__ZNKSs7compareEmmRKSs", host_fn<&s_compare_sub>},
    {"__ZNKSs7compareEmmPKc", host_fn<&s_compare_sub_cstr>},
    {"__ZNKSs6substrEmm", host_fn<&s_substr>},
    {"__ZNSs12_S_empty_repEv", host_fn<&s_empty_rep>},
    {"__ZNSs4_Rep10_M_refdataEv", host_fn<&s_rep_refdata>},
    {"__ZNSs4_Rep9_S_createEmmRKSaIcE", host_fn<&s_rep_create>},
    {"__ZNSs4_Rep26_M_set_length_and_sharableEm", host_fn<&s_rep_set_length>},
    {"__ZNSs4_Rep10_M_destroyERKSaIcE", host_fn<&m_rep_destroy<uint8_t>>},
    {"__ZNSs13_S_copy_charsEPcPKcS1_", host_fn<&s_copy_chars>},
    {"__ZNSs12_Alloc_hiderC1EPcRKSaIcE", host_fn<&s_alloc_hider>},
    {"__ZNSs12_Alloc_hiderC2EPcRKSaIcE", host_fn<&s_alloc_hider>},
    {"__ZNSaIcEC1Ev", host_stub_return_self},
    {"__ZNSaIcEC2Ev", host_stub_return_self},
    {"__ZNSaIcEC1ERKS_", host_stub_return_self},
    {"__ZNSaIcEC2ERKS_", host_stub_return_self},
    {"__ZNSaIcED1Ev", host_stub_return_self},
    {"__ZNSaIcED2Ev", host_stub_return_self},
    {"__ZN" VH_WS "C1ERKS2_", host_fn<&m_copy<uint32_t>>},
    {"__ZN" VH_WS "C2ERKS2_", host_fn<&m_copy<uint32_t>>},
    {"__ZN" VH_WS "C1EPKwRKS1_", host_fn<&m_ctor_cstr<uint32_t>>},
    {"__ZN" VH_WS "C2EPKwRKS1_", host_fn<&m_ctor_cstr<uint32_t>>},
    {"__ZN" VH_WS "C1EPKwmRKS1_", host_fn<&m_ctor_buf<uint32_t>>},
    {"__ZN" VH_WS "C2EPKwmRKS1_", host_fn<&m_ctor_buf<uint32_t>>},
    {"__ZN" VH_WS "C1ERKS2_mm", host_fn<&m_ctor_sub<uint32_t>>},
    {"__ZN" VH_WS "C2ERKS2_mm", host_fn<&m_ctor_sub<uint32_t>>},
    {"__ZN" VH_WS "C1EmwRKS1_", host_fn<&m_ctor_fill<uint32_t>>},
    {"__ZN" VH_WS "C2EmwRKS1_", host_fn<&m_ctor_fill<uint32_t>>},
    {"__ZN" VH_WS "D1Ev", host_fn<&m_dtor<uint32_t>>},
    {"__ZN" VH_WS "D2Ev", host_fn<&m_dtor<uint32_t>>},
    {"__ZN" VH_WS "6assignERKS2_", host_fn<&m_assign<uint32_t>>},
    {"__ZN" VH_WS "6assignEPKwm", host_fn<&m_assign_buf<uint32_t>>},
    {"__ZN" VH_WS "6appendERKS2_", host_fn<&m_append<uint32_t>>},
    {"__ZN" VH_WS "6appendEPKwm", host_fn<&m_append_buf<uint32_t>>},
    {"__ZN" VH_WS "7reserveEm", host_fn<&m_reserve<uint32_t>>},
    {"__ZN" VH_WS "4swapERS2_", host_fn<&m_swap<uint32_t>>},
    {"__ZNK" VH_WS "4findEPKwmm", host_fn<&m_find_buf<uint32_t>>},
    {"__ZNK" VH_WS "4findEwm", host_fn<&m_find_char<uint32_t>>},
    {"__ZNK" VH_WS "5rfindEwm", host_fn<&m_rfind_char<uint32_t>>},
    {"__ZNK" VH_WS "7compareEPKw", host_fn<&w_compare_cstr>},
    {"__ZN" VH_WS "12_M_leak_hardEv", host_fn<&m_leak_hard<uint32_t>>},
    {"__ZN" VH_WS "9_M_mutateEmmm", host_fn<&m_mutate<uint32_t>>},
    {"__ZN" VH_WS "4_Rep10_M_destroyERKS1_", host_fn<&m_rep_destroy<uint32_t>>},
};

constexpr DataSymbolEntry kStringDataSymbols[] = {
    {"__ZNSs4_Rep20_S_empty_rep_storageE", &empty_rep_symbol},
    {"__ZNSs4_Rep11_S_terminalE", &terminal_symbol<false>},
    {"__ZN" VH_WS "4_Rep20_S_empty_rep_storageE", &wide_empty_rep_symbol},
    {"__ZN" VH_WS "4_Rep11_S_terminalE", &terminal_symbol<true>},
};

#undef VH_WS

}  // namespace

GuestAddr cxx_string_empty_rep(Environment& env) { return Str(env).empty(); }
GuestAddr cxx_string_rep_from_bytes(Environment& env, std::string_view bytes) {
  return Str(env).from_units(bytes_of(bytes));
}
GuestAddr cxx_wstring_rep_from_units(Environment& env, std::u32string_view units) {
  return WStr(env).from_units(WStr::Units(units.begin(), units.end()));
}
std::string cxx_string_bytes(Environment& env, GuestAddr object) {
  Str::Units u = Str(env).chars(object);
  return std::string(u.begin(), u.end());
}
void cxx_string_assign_bytes(Environment& env, GuestAddr object, std::string_view bytes) {
  Str(env).take(object, Str(env).from_units(bytes_of(bytes)));
}
void cxx_string_release(Environment& env, GuestAddr object) { Str(env).release_rep(Str(env).rep(object)); }

std::span<const HostFunctionEntry> cxx_string_functions() { return kStringFunctions; }
std::span<const DataSymbolEntry> cxx_string_data_symbols() { return kStringDataSymbols; }

}  // namespace vh
