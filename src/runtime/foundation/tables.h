// NSHashTable and NSMapTable (members held strongly, copied, weakly or as raw words, chosen by
// pointer-function options) and NSUUID, with the one UUID generator that CFUUID shares.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/foundation/equality.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// One stored member: kind 0 strong (word is the owned object), 1 weak (word is a guest cell
// registered in the weak-reference table), 2 raw (the word as given), 3 removed (a place kept
// until the table is compacted, so that a removal does not move every later entry).
struct NsTableSlot {
  uint32_t kind = 0;
  uint32_t word = 0;
};

// The entries in insertion order, removed ones among them, and each entry's position filed under
// the hash its member (or key) had when it entered: identity personalities by the word itself.
struct NsHashTableState {
  std::vector<NsTableSlot> entries;
  NsHashIndex index;
  uint32_t options = 0;
  uint32_t mutations = 0;
  uint32_t removed = 0;       // entries of kind 3
  uint32_t settled_size = 0;  // entries after the last compaction
  uint32_t compactions = 0;   // positions move only when this changes (or mutations does)
};
VH_HOST_STATE_ACCESSORS(NsHashTableState, nshashtable)

struct NsMapTableState {
  std::vector<std::pair<NsTableSlot, NsTableSlot>> entries;  // (key, value), as NsHashTableState's
  NsHashIndex index;
  uint32_t key_options = 0;
  uint32_t value_options = 0;
  uint32_t mutations = 0;
  uint32_t removed = 0;
  uint32_t settled_size = 0;
  uint32_t compactions = 0;
};
VH_HOST_STATE_ACCESSORS(NsMapTableState, nsmaptable)

using NsUuidBytes = std::array<uint8_t, 16>;
struct NsUuidState {
  NsUuidBytes bytes{};
};
VH_HOST_STATE_ACCESSORS(NsUuidState, nsuuid)

// Whether a pointer-function options word is one the tables implement.
bool ns_table_options_accepted(uint32_t options);

// Sixteen bytes of a random (version 4) UUID from a xorshift generator seeded by the wall clock in
// nanoseconds; two calls within one clock tick still differ (the seed is max(clock, last + 1)).
NsUuidBytes ns_uuid_random_bytes(Environment& env);
// The generator's steps for a given seed time (ns_uuid_random_bytes without the clock).
NsUuidBytes ns_uuid_bytes_for_time(uint64_t nanoseconds);
// The 36-character uppercase 8-4-4-4-12 text.
std::string ns_uuid_text(const NsUuidBytes& bytes);
// The strict 8-4-4-4-12 hexadecimal form (either case); anything else gives nothing.
std::optional<NsUuidBytes> ns_uuid_parse(std::string_view text);
// The four little-endian words folded by rotate-left-5 and xor.
uint32_t ns_uuid_hash(const NsUuidBytes& bytes);

// The tables as the C functions (NSCreateHashTable, NSMapInsert, ...) reach them: made with an
// options word (one reference, the caller's), looked up, changed and read in insertion order. A
// word that is no table of the kind is an empty table that ignores changes. The map's changes take
// any key and value, 0 among them (the classes' methods refuse a nil key or value before them).
GuestAddr ns_hash_table_create(Environment& env, uint32_t options);
std::optional<uint32_t> ns_hash_table_options(Environment& env, GuestAddr table);
std::optional<GuestAddr> ns_hash_table_find(Environment& env, GuestAddr table, GuestAddr probe);
void ns_hash_table_add(Environment& env, GuestAddr table, GuestAddr member);
void ns_hash_table_remove(Environment& env, GuestAddr table, GuestAddr member);
void ns_hash_table_reset(Environment& env, GuestAddr table);
std::vector<GuestAddr> ns_hash_table_members(Environment& env, GuestAddr table);
GuestAddr ns_map_table_create(Environment& env, uint32_t key_options, uint32_t value_options);
std::optional<std::pair<uint32_t, uint32_t>> ns_map_table_options(Environment& env, GuestAddr table);
std::optional<std::pair<GuestAddr, GuestAddr>> ns_map_table_find(Environment& env, GuestAddr table, GuestAddr key);
void ns_map_table_set(Environment& env, GuestAddr table, GuestAddr key, GuestAddr value);
void ns_map_table_remove(Environment& env, GuestAddr table, GuestAddr key);
void ns_map_table_reset(Environment& env, GuestAddr table);
std::vector<std::pair<GuestAddr, GuestAddr>> ns_map_table_entries(Environment& env, GuestAddr table);

std::span<const HostClassDescriptor> foundation_tables_classes();
std::span<const HostFunctionEntry> foundation_table_functions();
std::span<const DataSymbolEntry> foundation_table_data_symbols();

}  // namespace vh
