// Malloc zones over the one guest heap: the default and purgeable zones and the zones the app
// makes are guest records (malloc_zone_t, 68 bytes, with the zone's name and version), and every
// zone's blocks are heap blocks that free and malloc_size know; a zone the app made remembers
// its blocks, so destroying it frees them and malloc_zone_from_ptr finds it.
#include "runtime/libc/zones.h"

#include <bit>
#include <map>
#include <set>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/stdlib.h"

namespace vh {

namespace {

constexpr GuestSize kZoneSize = 68;
constexpr GuestAddr kZoneName = 36, kZoneVersion = 52;

struct ZoneState {
  GuestAddr default_zone = 0, purgeable_zone = 0;
  std::map<GuestAddr, std::set<GuestAddr>> made;  // zones the app made -> their live blocks
  std::map<GuestAddr, GuestAddr> owner;           // block -> the app's zone it came from
  std::map<GuestAddr, GuestAddr> names;           // zone -> its name's heap copy
};
ZoneState& zone_state(Environment& env) { return env_state<ZoneState>(env); }

GuestAddr new_zone(Environment& env, std::string_view name) {
  GuestAddr z = env_heap(env).alloc(kZoneSize);
  const GuestMemory& mem = posix_memory(env);
  mem.fill(z, 0, kZoneSize);
  mem.write_u32(z + kZoneVersion, 8);
  if (!name.empty()) {
    GuestAddr text = env_heap(env).alloc(GuestSize(name.size() + 1));
    mem.write_cstr(text, name);
    mem.write_u32(z + kZoneName, text);
    zone_state(env).names[z] = text;
  }
  return z;
}

GuestAddr libc_malloc_default_zone(Environment& env) {
  GuestAddr& z = zone_state(env).default_zone;
  if (!z) z = new_zone(env, "DefaultMallocZone");
  return z;
}
GuestAddr libc_malloc_default_purgeable_zone(Environment& env) {
  GuestAddr& z = zone_state(env).purgeable_zone;
  if (!z) z = new_zone(env, "DefaultPurgeableMallocZone");
  return z;
}

GuestAddr libc_malloc_create_zone(Environment& env, uint32_t, uint32_t) {
  GuestAddr z = new_zone(env, "");
  zone_state(env).made[z];
  return z;
}

// Records a block made in a zone the app made.
GuestAddr take(Environment& env, GuestAddr zone, GuestAddr block) {
  ZoneState& st = zone_state(env);
  if (block && st.made.count(zone)) {
    st.made[zone].insert(block);
    st.owner[block] = zone;
  }
  return block;
}
void forget(Environment& env, GuestAddr block) {
  ZoneState& st = zone_state(env);
  auto it = st.owner.find(block);
  if (it == st.owner.end()) return;
  st.made[it->second].erase(block);
  st.owner.erase(it);
}

GuestAddr libc_malloc_zone_malloc(Environment& env, GuestAddr zone, uint32_t size) {
  return take(env, zone, libc_malloc(env, size));
}

// calloc's product past 32 bits is NULL, as the device's zones answer it.
GuestAddr libc_malloc_zone_calloc(Environment& env, GuestAddr zone, uint32_t count, uint32_t size) {
  const uint64_t total = uint64_t(count) * size;
  if (total > 0xFFFFFFFFu || !env_heap(env).can_alloc(GuestSize(total))) return libc_set_errno(env, kEnomem), 0;
  GuestAddr p = libc_malloc(env, GuestSize(total));
  posix_memory(env).fill(p, 0, *env_heap(env).block_size(p));
  return take(env, zone, p);
}

// realloc and free keep the zone's record themselves (libc_zones_block_moved), as they do for a
// zone block given to plain realloc or free.
GuestAddr libc_malloc_zone_realloc(Environment& env, GuestAddr zone, GuestAddr p, uint32_t size) {
  if (p == 0) return take(env, zone, libc_malloc(env, size));
  return libc_realloc_block(env, p, size);
}

void libc_malloc_zone_free(Environment& env, GuestAddr, GuestAddr p) { libc_free_checked(env, p, "malloc_zone_free"); }

// An aligned block: the alignment a power of two of at least a pointer's size, else NULL.
GuestAddr aligned(Environment& env, GuestAddr zone, uint32_t alignment, uint32_t size) {
  if (alignment < 4 || !std::has_single_bit(alignment)) return 0;
  GuestHeap& heap = env_heap(env);
  if (uint64_t(size) + alignment > kHeapEnd - kHeapBase || !heap.can_alloc(GuestSize(uint64_t(size) + alignment)))
    return libc_set_errno(env, kEnomem), 0;
  return take(env, zone, alignment <= 16 ? heap.alloc(size) : heap.alloc_aligned(size, alignment));
}
GuestAddr libc_malloc_zone_memalign(Environment& env, GuestAddr zone, uint32_t alignment, uint32_t size) {
  return aligned(env, zone, alignment, size);
}
GuestAddr libc_malloc_zone_valloc(Environment& env, GuestAddr zone, uint32_t size) {
  return aligned(env, zone, 4096, size);
}

// The batch forms: as many blocks as asked (each of size bytes) into results; their count.
uint32_t libc_malloc_zone_batch_malloc(Environment& env, GuestAddr zone, uint32_t size, GuestAddr results,
                                       uint32_t count) {
  posix_memory(env).check_write(results, uint64_t(count) * 4);
  uint32_t made = 0;
  for (; made < count && env_heap(env).can_alloc(size); made++)
    posix_memory(env).write_u32(results + 4 * made, libc_malloc_zone_malloc(env, zone, size));
  return made;
}
void libc_malloc_zone_batch_free(Environment& env, GuestAddr zone, GuestAddr blocks, uint32_t count) {
  posix_memory(env).check(blocks, uint64_t(count) * 4);
  for (uint32_t i = 0; i < count; i++) libc_malloc_zone_free(env, zone, posix_memory(env).read_u32(blocks + 4 * i));
}

void libc_malloc_destroy_zone(Environment& env, GuestAddr zone) {
  ZoneState& st = zone_state(env);
  auto it = st.made.find(zone);
  if (it == st.made.end()) return;
  for (GuestAddr block : it->second) {
    st.owner.erase(block);
    env_heap(env).free(block);
  }
  st.made.erase(it);
  if (auto n = st.names.find(zone); n != st.names.end()) {
    env_heap(env).free(n->second);
    st.names.erase(n);
  }
  env_heap(env).free(zone);
}

// The zone a block came from: the app's zone that made it, else the default zone for any heap
// block, else NULL.
GuestAddr libc_malloc_zone_from_ptr(Environment& env, GuestAddr p) {
  ZoneState& st = zone_state(env);
  if (auto it = st.owner.find(p); it != st.owner.end()) return it->second;
  return env_heap(env).block_size(p) ? libc_malloc_default_zone(env) : 0;
}

GuestAddr libc_malloc_get_zone_name(Environment& env, GuestAddr zone) {
  return posix_memory(env).read_u32(zone + kZoneName);
}

void libc_malloc_set_zone_name(Environment& env, GuestAddr zone, GuestAddr name) {
  ZoneState& st = zone_state(env);
  const std::string text = name ? std::string(posix_memory(env).cstr_bytes(name)) : std::string();
  if (auto n = st.names.find(zone); n != st.names.end()) {
    env_heap(env).free(n->second);
    st.names.erase(n);
  }
  GuestAddr copy = 0;
  if (name) {
    copy = env_heap(env).alloc(GuestSize(text.size() + 1));
    posix_memory(env).write_cstr(copy, text);
    st.names[zone] = copy;
  }
  posix_memory(env).write_u32(zone + kZoneName, copy);
}

// malloc_statistics_t: blocks in use, bytes in use, the most in use, bytes taken from the
// system. An app's zone counts its own blocks; the default zone (and NULL, all zones) the whole
// heap's bytes, its blocks uncounted.
void libc_malloc_zone_statistics(Environment& env, GuestAddr zone, GuestAddr stats) {
  const GuestMemory& mem = posix_memory(env);
  const GuestHeap& heap = env_heap(env);
  ZoneState& st = zone_state(env);
  uint32_t blocks = 0;
  uint64_t bytes = 0, reserved = 0;
  if (auto it = st.made.find(zone); it != st.made.end()) {
    for (GuestAddr b : it->second) {
      blocks++;
      bytes += heap.requested_size(b).value_or(0);
      reserved += heap.block_size(b).value_or(0);
    }
  } else {
    bytes = reserved = heap.live_bytes();
  }
  mem.write_u32(stats, blocks);
  mem.write_u32(stats + 4, uint32_t(std::min<uint64_t>(bytes, UINT32_MAX)));
  mem.write_u32(stats + 8, uint32_t(std::min<uint64_t>(bytes, UINT32_MAX)));
  mem.write_u32(stats + 12, uint32_t(std::min<uint64_t>(reserved, UINT32_MAX)));
}

// The heap keeps itself consistent and prints nothing; nothing is purged, so a purgeable block
// always keeps its contents (malloc_make_nonpurgeable answers 0).
uint32_t libc_malloc_zone_check(Environment&, GuestAddr) { return 1; }
void libc_malloc_zone_quiet(Environment&, GuestAddr, uint32_t) {}
uint32_t libc_malloc_zone_pressure_relief(Environment&, GuestAddr, uint32_t) { return 0; }
void libc_malloc_zone_register(Environment&, GuestAddr) {}
void libc_malloc_make_purgeable(Environment&, GuestAddr) {}
int32_t libc_malloc_make_nonpurgeable(Environment&, GuestAddr) { return 0; }

constexpr HostFunctionEntry kZonesTable[] = {
    {"_malloc_default_zone", host_fn<&libc_malloc_default_zone>},
    {"_malloc_default_purgeable_zone", host_fn<&libc_malloc_default_purgeable_zone>},
    {"_malloc_create_zone", host_fn<&libc_malloc_create_zone>},
    {"_malloc_destroy_zone", host_fn<&libc_malloc_destroy_zone>},
    {"_malloc_zone_malloc", host_fn<&libc_malloc_zone_malloc>},
    {"_malloc_zone_calloc", host_fn<&libc_malloc_zone_calloc>},
    {"_malloc_zone_realloc", host_fn<&libc_malloc_zone_realloc>},
    {"_malloc_zone_free", host_fn<&libc_malloc_zone_free>},
    {"_malloc_zone_memalign", host_fn<&libc_malloc_zone_memalign>},
    {"_malloc_zone_valloc", host_fn<&libc_malloc_zone_valloc>},
    {"_malloc_zone_batch_malloc", host_fn<&libc_malloc_zone_batch_malloc>},
    {"_malloc_zone_batch_free", host_fn<&libc_malloc_zone_batch_free>},
    {"_malloc_zone_from_ptr", host_fn<&libc_malloc_zone_from_ptr>},
    {"_malloc_get_zone_name", host_fn<&libc_malloc_get_zone_name>},
    {"_malloc_set_zone_name", host_fn<&libc_malloc_set_zone_name>},
    {"_malloc_zone_statistics", host_fn<&libc_malloc_zone_statistics>},
    {"_malloc_zone_check", host_fn<&libc_malloc_zone_check>},
    {"_malloc_zone_print", host_fn<&libc_malloc_zone_quiet>},
    {"_malloc_zone_log", host_fn<&libc_malloc_zone_quiet>},
    {"_malloc_zone_pressure_relief", host_fn<&libc_malloc_zone_pressure_relief>},
    {"_malloc_zone_register", host_fn<&libc_malloc_zone_register>},
    {"_malloc_zone_unregister", host_fn<&libc_malloc_zone_register>},
    {"_malloc_make_purgeable", host_fn<&libc_malloc_make_purgeable>},
    {"_malloc_make_nonpurgeable", host_fn<&libc_malloc_make_nonpurgeable>},
};

}  // namespace

void libc_zones_block_moved(Environment& env, GuestAddr from, GuestAddr to) {
  ZoneState* st = env_state_if<ZoneState>(env);
  if (!st || st->owner.empty() || from == to) return;
  auto it = st->owner.find(from);
  if (it == st->owner.end()) return;
  const GuestAddr zone = it->second;
  forget(env, from);
  take(env, zone, to);
}

std::span<const HostFunctionEntry> libc_zones_functions() { return kZonesTable; }

}  // namespace vh
