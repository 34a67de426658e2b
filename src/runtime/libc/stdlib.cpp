#include "runtime/libc/stdlib.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdio.h"
#include "common/text.h"
#include "runtime/libc/time.h"
#include "runtime/libc/zones.h"

namespace vh {

namespace {

}  // namespace

GuestAddr libc_malloc(Environment& env, GuestSize size) { return env_heap(env).alloc(size); }

void libc_free_checked(Environment& env, GuestAddr p, std::string_view caller) {
  if (p == 0) return;
  GuestHeap& heap = env_heap(env);
  libc_zones_block_moved(env, p, 0);
  if (heap.free(p)) return;
  if (p < kHeapBase || p >= heap.top())
    env_guest_crash(env, std::string(caller) + " of invalid pointer " + hex_text(p));
  libc_write_host_stderr(env_app_display_name(env) + "(" + std::to_string(getpid()) + ") malloc: *** error for object " +
                         hex_text(p) + ": pointer being freed was not allocated\n");
}

GuestAddr libc_realloc_block(Environment& env, GuestAddr p, GuestSize n) {
  GuestHeap& heap = env_heap(env);
  if (p == 0) return heap.alloc(n);
  std::optional<GuestSize> block = heap.block_size(p);
  if (!block) env_guest_crash(env, "realloc of invalid pointer " + hex_text(p));
  if (*block >= n) {
    heap.set_requested_size(p, n ? n : 1);
    return p;
  }
  GuestSize old = *heap.requested_size(p);
  GuestAddr q = heap.alloc(n);
  env_memory(env).copy_within(p, q, std::min(n, old));
  heap.free(p);
  libc_zones_block_moved(env, p, q);
  return q;
}

uint32_t libc_arc4random_next(Environment& env) {
  uint64_t& x = env_libc(env).arc4random_state;
  if (x == 0) {
    int64_t s, ns;
    x = libc_wall_clock(s, ns) ? (uint64_t(s) * 1000000000u + uint64_t(ns)) | 1 : 0x9E3779B97F4A7C15ull;
  }
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return uint32_t(x >> 16);
}

namespace {

void libc_free(Environment& env, GuestAddr p) { libc_free_checked(env, p, "free"); }

GuestAddr libc_calloc(Environment& env, GuestSize count, GuestSize size) {
  uint64_t total = uint64_t(count) * size;
  if (total > 0xFFFFFFFFu) env_guest_crash(env, "calloc size overflow");
  GuestAddr p = env_heap(env).alloc(GuestSize(total));
  // The whole block, also the part past the request: a recycled block holds old bytes.
  env_memory(env).fill(p, 0, *env_heap(env).block_size(p));
  return p;
}

GuestAddr libc_realloc(Environment& env, GuestAddr p, GuestSize n) { return libc_realloc_block(env, p, n); }

GuestSize libc_malloc_size(Environment& env, GuestAddr p) { return env_heap(env).block_size(p).value_or(0); }

int32_t libc_posix_memalign(Environment& env, GuestAddr result, GuestSize alignment, GuestSize size) {
  GuestHeap& heap = env_heap(env);
  GuestAddr p;
  if (alignment <= 16) {
    p = heap.alloc(size);
  } else {
    // The block is enlarged to a power of two of at least 4 KiB and placed on the alignment
    // (the alignment is not checked: a value that is no power of two counts as the next one).
    uint64_t align = std::bit_ceil(uint64_t(alignment));
    uint64_t want = std::max<uint64_t>(4096, std::bit_ceil(std::max<uint64_t>(size, alignment)));
    if (want > 0x80000000u) env_guest_crash(env, "guest heap exhausted allocating " + std::to_string(want) + " bytes");
    p = heap.alloc_aligned(GuestSize(want), GuestSize(std::min<uint64_t>(align, 0x80000000u)));
  }
  env_memory(env).write_u32(result, p);
  return 0;
}

int32_t compare(Environment& env, GuestAddr comparator, GuestAddr a, GuestAddr b) {
  const uint32_t args[] = {a, b};
  return int32_t(uint32_t(env_call_guest(env, comparator, args)));
}

void swap_elements(Environment& env, GuestAddr base, int64_t i, int64_t j, GuestSize width, GuestAddr swap) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr a = GuestAddr(base + uint64_t(i) * width), b = GuestAddr(base + uint64_t(j) * width);
  mem.copy_within(a, swap, width);
  mem.copy_within(b, a, width);
  mem.copy_within(swap, b, width);
}

}  // namespace

void libc_quicksort_range(Environment& env, GuestAddr base, int64_t lo, int64_t hi, GuestSize width,
                          GuestAddr comparator, GuestAddr swap, GuestAddr pivot) {
  auto at = [&](int64_t k) { return GuestAddr(base + uint64_t(k) * width); };
  while (hi - lo >= 12) {
    env_memory(env).copy_within(at(lo + (hi - lo) / 2), pivot, width);
    int64_t i = lo, j = hi;
    // The scans stay within lo..hi: an inconsistent comparator would otherwise walk them out of
    // the array. A consistent one always stops inside, and the first round always moves both
    // ends; the clamps below keep each round shrinking the range whatever the comparator says.
    while (i <= j) {
      while (i <= hi && compare(env, comparator, at(i), pivot) < 0) i++;
      while (j >= lo && compare(env, comparator, at(j), pivot) > 0) j--;
      if (i > j) break;
      if (i != j) swap_elements(env, base, i, j, width, swap);
      i++;
      j--;
    }
    i = std::max(i, lo + 1);
    j = std::min(j, hi - 1);
    if (j - lo < hi - i) {
      libc_quicksort_range(env, base, lo, j, width, comparator, swap, pivot);
      lo = i;
    } else {
      libc_quicksort_range(env, base, i, hi, width, comparator, swap, pivot);
      hi = j;
    }
  }
  for (int64_t k = lo + 1; k <= hi; k++)
    for (int64_t m = k; m > lo; m--) {
      if (compare(env, comparator, at(m - 1), at(m)) > 0) swap_elements(env, base, m - 1, m, width, swap);
      else break;
    }
}

namespace {

void libc_qsort(Environment& env, GuestAddr base, GuestSize count, GuestSize width, GuestAddr comparator) {
  if (width == 0 || count < 2) return;
  // The whole array must lie in guest memory before the first comparison: an element index would
  // otherwise wrap around 32 bits and the sort would never end.
  env_memory(env).check(base, uint64_t(count) * width);
  // The two scratch blocks go back also when the comparator jumps or throws out of the sort.
  struct Scratch {
    GuestHeap& heap;
    GuestAddr swap, pivot;
    explicit Scratch(GuestHeap& h, GuestSize width) : heap(h), swap(h.alloc(width)), pivot(h.alloc(width)) {}
    ~Scratch() {
      heap.free(swap);
      heap.free(pivot);
    }
  } scratch(env_heap(env), width);
  libc_quicksort_range(env, base, 0, int64_t(count) - 1, width, comparator, scratch.swap, scratch.pivot);
}

GuestAddr libc_bsearch(Environment& env, GuestAddr key, GuestAddr base, GuestSize count, GuestSize width,
                       GuestAddr comparator) {
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    GuestAddr e = GuestAddr(base + uint64_t(mid) * width);
    int32_t r = compare(env, comparator, key, e);
    if (r == 0) return e;
    if (r > 0) lo = mid + 1;
    else hi = mid;
  }
  return 0;
}

uint32_t rand_step(uint32_t s) { return (s ? s : 1) * 1103515245u + 12345u; }

int32_t libc_rand(Environment& env) {
  uint32_t& s = env_libc(env).rand_seed;
  s = rand_step(s);
  return int32_t(s >> 1);
}

void libc_srand(Environment& env, uint32_t seed) { env_libc(env).rand_seed = seed; }

// random()'s state array, as initstate lays it out in the app's buffer: the generator's type
// (0 to 4, from the buffer's size, as the platform sorts sizes) and the seed word of the same
// step rand takes. Nothing beyond those two words is written, whatever size the app names.
constexpr uint32_t kRandomStateTypes = 5;
constexpr GuestSize kRandomStateLeast = 8, kRandomBuiltinSize = 128;

void srandom_value(Environment& env, uint32_t seed) {
  LibcState& st = env_libc(env);
  if (st.random_state) env_memory(env).write_u32(st.random_state + 4, seed);
  else st.rand_seed = seed;
}

int32_t libc_random(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.random_state) return libc_rand(env);
  const GuestMemory& mem = env_memory(env);
  uint32_t s = rand_step(mem.read_u32(st.random_state + 4));
  mem.write_u32(st.random_state + 4, s);
  return int32_t(s >> 1);
}

void libc_srandom(Environment& env, uint32_t seed) { srandom_value(env, seed); }

void libc_srandomdev(Environment& env) {
  int64_t s, ns;
  srandom_value(env, libc_wall_clock(s, ns) ? ((uint32_t(s) ^ uint32_t(ns)) | 1) : 1);
}

// The address the app gets back for the state random() started with.
GuestAddr current_random_state(Environment& env) {
  LibcState& st = env_libc(env);
  if (st.random_state) return st.random_state;
  if (!st.random_builtin_state) {
    GuestAddr block = mem_static_alloc(env, kRandomBuiltinSize);
    env_libc(env).random_builtin_state = block;
  }
  return env_libc(env).random_builtin_state;
}

// initstate: the buffer becomes random()'s state, seeded; a buffer under 8 bytes is refused on
// standard error and changes nothing. The result is the state that was current.
GuestAddr libc_initstate(Environment& env, uint32_t seed, GuestAddr state, GuestSize size) {
  if (size < kRandomStateLeast) {
    libc_write_host_stderr("random: not enough state (" + std::to_string(size) + " bytes); ignored.\n");
    return 0;
  }
  GuestAddr previous = current_random_state(env);
  uint32_t type = size < 32 ? 0 : size < 64 ? 1 : size < 128 ? 2 : size < 256 ? 3 : 4;
  const GuestMemory& mem = env_memory(env);
  mem.write_u32(state, type);
  mem.write_u32(state + 4, seed);
  env_libc(env).random_state = state;
  return previous;
}

// setstate: a state initstate laid out (or the built-in one) becomes current again, where it left
// off; one whose type word is not a generator's is refused on standard error.
GuestAddr libc_setstate(Environment& env, GuestAddr state) {
  GuestAddr previous = current_random_state(env);
  LibcState& st = env_libc(env);
  if (state == st.random_builtin_state) {
    st.random_state = 0;
    return previous;
  }
  if (env_memory(env).read_u32(state) >= kRandomStateTypes) {
    libc_write_host_stderr("random: state info corrupted; not changed.\n");
    return 0;
  }
  st.random_state = state;
  return previous;
}

uint32_t libc_arc4random(Environment& env) { return libc_arc4random_next(env); }

uint32_t libc_arc4random_uniform(Environment& env, uint32_t bound) {
  if (bound < 2) return 0;
  uint32_t threshold = uint32_t(0x100000000ull - bound) % bound;
  for (;;) {
    uint32_t v = libc_arc4random_next(env);
    if (v >= threshold) return v % bound;
  }
}

// arc4random_stir: the generator starts again from the clock at its next draw.
void libc_arc4random_stir(Environment& env) { env_libc(env).arc4random_state = 0; }

// arc4random_addrandom: the bytes are folded into the state (seeded first when it is not yet),
// each at its place in the 64-bit word; the state never becomes 0, which would mean unseeded.
void libc_arc4random_addrandom(Environment& env, GuestAddr data, int32_t length) {
  if (length <= 0) return;
  auto bytes = env_memory(env).bytes(data, GuestSize(length));
  libc_arc4random_next(env);
  uint64_t& x = env_libc(env).arc4random_state;
  for (size_t i = 0; i < bytes.size(); i++) x ^= uint64_t(bytes[i]) << (8 * (i % 8));
  if (x == 0) x = 0x9E3779B97F4A7C15ull;
}

void libc_arc4random_buf(Environment& env, GuestAddr buffer, GuestSize n) {
  auto out = env_memory(env).writable(buffer, n);
  for (size_t i = 0; i < out.size(); i += 4) {
    uint32_t v = libc_arc4random_next(env);
    for (size_t k = 0; k < 4 && i + k < out.size(); k++) out[i + k] = uint8_t(v >> (8 * k));
  }
}

constexpr uint64_t kRand48Mask = (1ull << 48) - 1;
constexpr uint64_t kRand48Start = 0x1234ABCD330Eull;  // the state before any seeding

}  // namespace

uint64_t libc_rand48_step(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.rand48_seeded) {
    st.rand48_state = kRand48Start;
    st.rand48_seeded = true;
  }
  st.rand48_state = (st.rand48_state * st.rand48_multiplier + st.rand48_addend) & kRand48Mask;
  return st.rand48_state;
}

GuestAddr libc_environment_value(Environment& env, const std::string& key) {
  const GuestMemory& mem = env_memory(env);
  if (env_libc(env).unset_vars.count(key)) return 0;
  std::string prefix = key + "=";
  if (GuestAddr envp = env_start_envp(env)) {
    for (GuestAddr slot = envp;; slot += 4) {
      GuestAddr entry = mem.read_u32(slot);
      if (entry == 0) break;
      if (mem.cstr_bytes(entry).starts_with(prefix)) return GuestAddr(entry + prefix.size());
    }
  }
  auto& vars = env_libc(env).setenv_vars;
  auto it = vars.find(key);
  return it == vars.end() ? 0 : it->second;
}

namespace {

double libc_drand48(Environment& env) { return double(libc_rand48_step(env)) / double(1ull << 48); }
int32_t libc_lrand48(Environment& env) { return int32_t(libc_rand48_step(env) >> 17); }
void libc_srand48(Environment& env, uint32_t seed) {
  LibcState& st = env_libc(env);
  st.rand48_state = (uint64_t(seed) << 16) | 0x330E;
  st.rand48_seeded = true;
  st.rand48_multiplier = 0x5DEECE66D;
  st.rand48_addend = 0xB;
}

int32_t libc_mrand48(Environment& env) { return int32_t(uint32_t(libc_rand48_step(env) >> 16)); }

// The forms that keep their 48-bit state in the caller's three 16-bit words (least significant
// first) step it with the generator's multiplier and addend.
uint64_t step_caller_state(Environment& env, GuestAddr words) {
  const GuestMemory& m = env_memory(env);
  uint64_t x = uint64_t(m.read_u16(words)) | uint64_t(m.read_u16(words + 2)) << 16 | uint64_t(m.read_u16(words + 4)) << 32;
  const LibcState& st = env_libc(env);
  x = (x * st.rand48_multiplier + st.rand48_addend) & kRand48Mask;
  for (GuestAddr i = 0; i < 3; i++) m.write_u16(words + 2 * i, uint16_t(x >> (16 * i)));
  return x;
}

double libc_erand48(Environment& env, GuestAddr words) {
  return double(step_caller_state(env, words)) / double(1ull << 48);
}
int32_t libc_nrand48(Environment& env, GuestAddr words) { return int32_t(step_caller_state(env, words) >> 17); }
int32_t libc_jrand48(Environment& env, GuestAddr words) {
  return int32_t(uint32_t(step_caller_state(env, words) >> 16));
}

// Sets the state from three words and returns the three words of the state it replaced; the
// multiplier and addend return to their defaults.
GuestAddr libc_seed48(Environment& env, GuestAddr words) {
  LibcState& st = env_libc(env);
  const GuestMemory& m = env_memory(env);
  if (!st.seed48_buffer) st.seed48_buffer = mem_static_alloc(env, 8);
  uint64_t old = st.rand48_seeded ? st.rand48_state : kRand48Start;
  st.rand48_seeded = true;
  for (GuestAddr i = 0; i < 3; i++) m.write_u16(st.seed48_buffer + 2 * i, uint16_t(old >> (16 * i)));
  st.rand48_state = uint64_t(m.read_u16(words)) | uint64_t(m.read_u16(words + 2)) << 16 |
                    uint64_t(m.read_u16(words + 4)) << 32;
  st.rand48_multiplier = 0x5DEECE66D;
  st.rand48_addend = 0xB;
  return st.seed48_buffer;
}

// Seven words: the state (3), the multiplier (3) and the addend.
void libc_lcong48(Environment& env, GuestAddr params) {
  LibcState& st = env_libc(env);
  const GuestMemory& m = env_memory(env);
  auto triple = [&](GuestAddr at) {
    return uint64_t(m.read_u16(at)) | uint64_t(m.read_u16(at + 2)) << 16 | uint64_t(m.read_u16(at + 4)) << 32;
  };
  st.rand48_state = triple(params);
  st.rand48_multiplier = triple(params + 6);
  st.rand48_addend = m.read_u16(params + 12);
  st.rand48_seeded = true;
}

GuestAddr libc_getenv(Environment& env, GuestAddr name) {
  return libc_environment_value(env, std::string(env_memory(env).cstr_bytes(name)));
}

// A name the environment can hold: not empty and without "=".
bool valid_variable_name(std::string_view name) { return !name.empty() && name.find('=') == std::string_view::npos; }

// An existing variable is replaced only when overwrite is not 0.
int32_t libc_setenv(Environment& env, GuestAddr name, GuestAddr value, int32_t overwrite) {
  const GuestMemory& mem = env_memory(env);
  const std::string key(mem.cstr_bytes(name));
  if (!valid_variable_name(key)) {
    libc_set_errno(env, kEinval);
    return -1;
  }
  if (!overwrite && libc_environment_value(env, key)) return 0;
  std::string v(mem.cstr_bytes(value));
  GuestAddr copy = env_heap(env).alloc(GuestSize(v.size() + 1));
  mem.write_cstr(copy, v);
  LibcState& st = env_libc(env);
  st.setenv_vars[key] = copy;
  st.unset_vars.erase(key);
  return 0;
}

int32_t libc_unsetenv(Environment& env, GuestAddr name) {
  const std::string key(env_memory(env).cstr_bytes(name));
  if (!valid_variable_name(key)) {
    libc_set_errno(env, kEinval);
    return -1;
  }
  LibcState& st = env_libc(env);
  st.setenv_vars.erase(key);
  st.unset_vars.insert(key);
  return 0;
}

// rand_r: the same step as rand over the caller's own seed word.
int32_t libc_rand_r(Environment& env, GuestPtr<uint32_t> seed) {
  uint32_t x = env_memory(env).read(seed);
  x = x * 1103515245u + 12345u;
  env_memory(env).write(seed, x);
  return int32_t(x >> 1);
}

int32_t libc_abs(Environment&, int32_t v) { return v < 0 ? int32_t(0u - uint32_t(v)) : v; }

struct DivResult {
  static constexpr bool guest_words = true;
  int32_t quot, rem;
};

DivResult libc_div(Environment& env, int32_t a, int32_t b) {
  if (b == 0) env_guest_crash(env, "div: division by zero");
  if (a == INT32_MIN && b == -1) return {INT32_MIN, 0};
  return {a / b, a - (a / b) * b};
}

int64_t libc_llabs(Environment&, int64_t v) { return v < 0 ? int64_t(0 - uint64_t(v)) : v; }

// lldiv_t: the quotient and remainder as two 64-bit values, low words first.
struct LongDivResult {
  static constexpr bool guest_words = true;
  uint32_t quot_lo, quot_hi, rem_lo, rem_hi;
};
LongDivResult libc_lldiv(Environment& env, int64_t a, int64_t b) {
  if (b == 0) env_guest_crash(env, "lldiv: division by zero");
  int64_t q = (a == INT64_MIN && b == -1) ? INT64_MIN : a / b;
  int64_t r = (a == INT64_MIN && b == -1) ? 0 : a % b;
  return {uint32_t(uint64_t(q)), uint32_t(uint64_t(q) >> 32), uint32_t(uint64_t(r)), uint32_t(uint64_t(r) >> 32)};
}

// The size the allocator would hand out for a request: whole 16-byte units.
GuestSize libc_malloc_good_size(Environment&, GuestSize size) { return size == 0 ? 16 : (size + 15) & ~GuestSize(15); }

constexpr HostFunctionEntry kStdlibTable[] = {
    {"_malloc", host_fn<&libc_malloc>, HostCallKind::leaf},
    {"_calloc", host_fn<&libc_calloc>, HostCallKind::leaf},
    {"_realloc", host_fn<&libc_realloc>, HostCallKind::leaf},
    {"_reallocf", host_fn<&libc_realloc>, HostCallKind::leaf},
    {"_free", host_fn<&libc_free>, HostCallKind::leaf},
    {"_malloc_size", host_fn<&libc_malloc_size>, HostCallKind::leaf},
    {"_posix_memalign", host_fn<&libc_posix_memalign>, HostCallKind::leaf},
    {"_qsort", host_fn<&libc_qsort>},
    {"_bsearch", host_fn<&libc_bsearch>},
    {"_rand", host_fn<&libc_rand>, HostCallKind::leaf},
    {"_random", host_fn<&libc_random>, HostCallKind::leaf},
    {"_srand", host_fn<&libc_srand>, HostCallKind::leaf},
    {"_srandom", host_fn<&libc_srandom>, HostCallKind::leaf},
    {"_initstate", host_fn<&libc_initstate>, HostCallKind::leaf},
    {"_setstate", host_fn<&libc_setstate>, HostCallKind::leaf},
    {"_srandomdev", host_fn<&libc_srandomdev>, HostCallKind::leaf},
    {"_arc4random", host_fn<&libc_arc4random>, HostCallKind::leaf},
    {"_arc4random_uniform", host_fn<&libc_arc4random_uniform>, HostCallKind::leaf},
    {"_arc4random_buf", host_fn<&libc_arc4random_buf>, HostCallKind::leaf},
    {"_arc4random_stir", host_fn<&libc_arc4random_stir>, HostCallKind::leaf},
    {"_arc4random_addrandom", host_fn<&libc_arc4random_addrandom>, HostCallKind::leaf},
    {"_drand48", host_fn<&libc_drand48>, HostCallKind::leaf},
    {"_lrand48", host_fn<&libc_lrand48>, HostCallKind::leaf},
    {"_srand48", host_fn<&libc_srand48>, HostCallKind::leaf},
    {"_mrand48", host_fn<&libc_mrand48>, HostCallKind::leaf},
    {"_erand48", host_fn<&libc_erand48>, HostCallKind::leaf},
    {"_nrand48", host_fn<&libc_nrand48>, HostCallKind::leaf},
    {"_jrand48", host_fn<&libc_jrand48>, HostCallKind::leaf},
    {"_seed48", host_fn<&libc_seed48>, HostCallKind::leaf},
    {"_lcong48", host_fn<&libc_lcong48>, HostCallKind::leaf},
    {"_getenv", host_fn<&libc_getenv>, HostCallKind::leaf},
    {"_setenv", host_fn<&libc_setenv>, HostCallKind::leaf},
    {"_abs", host_fn<&libc_abs>, HostCallKind::leaf},
    {"_labs", host_fn<&libc_abs>, HostCallKind::leaf},
    {"_div", host_fn<&libc_div>, HostCallKind::leaf},
    {"_ldiv", host_fn<&libc_div>, HostCallKind::leaf},
    {"_llabs", host_fn<&libc_llabs>, HostCallKind::leaf},
    {"_imaxabs", host_fn<&libc_llabs>, HostCallKind::leaf},
    {"_lldiv", host_fn<&libc_lldiv>, HostCallKind::leaf},
    {"_imaxdiv", host_fn<&libc_lldiv>, HostCallKind::leaf},
    {"_unsetenv", host_fn<&libc_unsetenv>, HostCallKind::leaf},
    {"_rand_r", host_fn<&libc_rand_r>, HostCallKind::leaf},
    {"_malloc_good_size", host_fn<&libc_malloc_good_size>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> libc_stdlib_functions() { return kStdlibTable; }

}  // namespace vh
