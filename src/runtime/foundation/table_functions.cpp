// The C functions of hash tables and map tables (NSCreateHashTable, NSHashInsert, NSMapGet, ...)
// over the NSHashTable and NSMapTable classes, and the standard callback structures they are made
// with. A structure is read as the table's pointer-function options: object callbacks give an
// object personality, pointer and integer ones identity; retain and release give strong memory,
// none opaque memory. Owned pointers are freed with the C library's free when they leave the
// table. The describe callback (the app's own among them) is kept for the table and called for
// NSStringFromHashTable and NSStringFromMapTable. Hash, equality, retain and release callbacks of
// the app's own are not implemented.
#include <map>
#include <unordered_map>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/tables.h"
#include "runtime/libc/stdlib.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// ---- the standard callbacks, as guest-callable functions ----
uint32_t cb_object_hash(Environment& env, GuestAddr, GuestAddr obj) { return ns_object_hash(env, obj); }
bool cb_object_equal(Environment& env, GuestAddr, GuestAddr a, GuestAddr b) { return ns_object_is_equal(env, a, b); }
void cb_object_retain(Environment& env, GuestAddr, GuestAddr obj) {
  if (obj) objc_retain(env, obj);
}
void cb_object_release(Environment& env, GuestAddr, GuestAddr obj) {
  if (obj) objc_release(env, obj);
}
GuestAddr cb_object_describe(Environment& env, GuestAddr, GuestAddr obj) {
  return objc_autorelease(env, ns_string_from_utf8(env, obj ? ns_object_description_text(env, obj) : "(null)"));
}
uint32_t cb_pointer_hash(Environment&, GuestAddr, GuestAddr p) { return p; }
bool cb_pointer_equal(Environment&, GuestAddr, GuestAddr a, GuestAddr b) { return a == b; }
void cb_pointer_free(Environment& env, GuestAddr, GuestAddr p) { libc_free_checked(env, p, "free"); }
GuestAddr cb_pointer_describe(Environment& env, GuestAddr, GuestAddr p) {
  return objc_autorelease(env, ns_string_from_utf8(env, hex_text(p)));
}
GuestAddr cb_integer_describe(Environment& env, GuestAddr, GuestAddr v) {
  return objc_autorelease(env, ns_string_from_utf8(env, std::to_string(int32_t(v))));
}

enum Callback : uint8_t { kObjectHash, kObjectEqual, kObjectRetain, kObjectRelease, kObjectDescribe, kPointerHash,
                          kPointerEqual, kPointerFree, kPointerDescribe, kIntegerDescribe, kCallbackCount };
constexpr HostFn kCallbackFns[kCallbackCount] = {
    host_fn<&cb_object_hash>,    host_fn<&cb_object_equal>,   host_fn<&cb_object_retain>,
    host_fn<&cb_object_release>, host_fn<&cb_object_describe>, host_fn<&cb_pointer_hash>,
    host_fn<&cb_pointer_equal>,  host_fn<&cb_pointer_free>,   host_fn<&cb_pointer_describe>,
    host_fn<&cb_integer_describe>,
};
constexpr const char* kCallbackNames[kCallbackCount] = {
    "<table object hash>",     "<table object isEqual>", "<table object retain>", "<table object release>",
    "<table object describe>", "<table pointer hash>",   "<table pointer isEqual>", "<table pointer free>",
    "<table pointer describe>", "<table integer describe>",
};

// What the C functions keep of each table they made beyond its options.
struct TableExtras {
  GuestAddr describe = 0, value_describe = 0;
  bool owned = false, value_owned = false;  // free() what leaves the table
  GuestAddr not_a_key = 0;                  // a map key that may not be inserted
};

struct TableFunctionsState {
  GuestAddr callbacks[kCallbackCount] = {};
  std::unordered_map<GuestAddr, TableExtras> extras;
  uint32_t next_enumeration = 1;
  std::unordered_map<uint32_t, std::vector<std::pair<GuestAddr, GuestAddr>>> enumerations;
};

TableFunctionsState& state(Environment& env) { return env_state<TableFunctionsState>(env); }

GuestAddr callback(Environment& env, Callback c) {
  GuestAddr& at = state(env).callbacks[c];
  if (!at) at = dyld_trampoline_address(dyld_register_host_trampoline(env, kCallbackNames[c], kCallbackFns[c]));
  return at;
}

// ---- the structures, passed by value ----
struct HashCallBacks {
  uint32_t hash, is_equal, retain, release, describe;
  static constexpr bool guest_words = true;
};
struct MapKeyCallBacks {
  uint32_t hash, is_equal, retain, release, describe, not_a_key;
  static constexpr bool guest_words = true;
};
struct MapValueCallBacks {
  uint32_t retain, release, describe;
  static constexpr bool guest_words = true;
};
struct TableEnumerator {
  uint32_t pi, si, bs;
  static constexpr bool guest_words = true;
};

[[noreturn]] void own_callbacks(Environment& env, std::string_view who) {
  env_guest_crash(env, std::string(who) + " with the app's own hash, equality, retain or release callbacks is not implemented");
}

// The options of a member (or key) given its hash, equality, retain and release callbacks.
uint32_t member_options(Environment& env, uint32_t hash, uint32_t is_equal, uint32_t retain, uint32_t release,
                        bool& owned, std::string_view who) {
  auto is = [&](uint32_t word, Callback c) { return word == callback(env, c); };
  bool object = is(hash, kObjectHash) && (is(is_equal, kObjectEqual) || !is_equal);
  bool identity = (!hash || is(hash, kPointerHash)) && (!is_equal || is(is_equal, kPointerEqual));
  if (!object && !identity) own_callbacks(env, who);
  bool strong = is(retain, kObjectRetain) && is(release, kObjectRelease);
  owned = !retain && is(release, kPointerFree);
  if (!strong && !owned && (retain || release)) own_callbacks(env, who);
  if (strong) return object ? 0x000 : 0x200;  // strong memory: object or object-pointer personality
  return object ? 0x002 : 0x102;              // opaque memory: object or opaque personality
}
uint32_t value_options(Environment& env, const MapValueCallBacks& v, bool& owned) {
  bool strong = v.retain == callback(env, kObjectRetain) && v.release == callback(env, kObjectRelease);
  owned = !v.retain && v.release == callback(env, kPointerFree);
  if (!strong && !owned && (v.retain || v.release)) own_callbacks(env, "NSCreateMapTable");
  return strong ? 0x000 : 0x102;
}

void release_owned(Environment& env, bool owned, GuestAddr p) {
  if (owned && p) libc_free_checked(env, p, "free");
}
TableExtras extras_of(Environment& env, GuestAddr table) {
  auto& e = state(env).extras;
  auto it = e.find(table);
  return it == e.end() ? TableExtras{} : it->second;
}

// ---- hash tables ----
GuestAddr NSCreateHashTableWithZone(Environment& env, HashCallBacks cb, uint32_t, GuestAddr) {
  TableExtras x;
  uint32_t options = member_options(env, cb.hash, cb.is_equal, cb.retain, cb.release, x.owned, "NSCreateHashTable");
  x.describe = cb.describe;
  GuestAddr table = ns_hash_table_create(env, options);
  state(env).extras[table] = x;
  return table;
}
GuestAddr NSCreateHashTable(Environment& env, HashCallBacks cb, uint32_t capacity) {
  return NSCreateHashTableWithZone(env, cb, capacity, 0);
}
GuestAddr NSCopyHashTableWithZone(Environment& env, GuestAddr table, GuestAddr) {
  GuestAddr copy = ns_hash_table_create(env, ns_hash_table_options(env, table).value_or(0x102));
  TableExtras x = extras_of(env, table);
  x.owned = false;  // the pointers stay the original's to free
  state(env).extras[copy] = x;
  for (GuestAddr m : ns_hash_table_members(env, table)) ns_hash_table_add(env, copy, m);
  return copy;
}
void NSFreeHashTable(Environment& env, GuestAddr table) {
  if (!table) return;
  TableExtras x = extras_of(env, table);
  std::vector<GuestAddr> members = x.owned ? ns_hash_table_members(env, table) : std::vector<GuestAddr>{};
  state(env).extras.erase(table);
  objc_release(env, table);
  for (GuestAddr m : members) release_owned(env, true, m);
}
void NSResetHashTable(Environment& env, GuestAddr table) {
  TableExtras x = extras_of(env, table);
  std::vector<GuestAddr> members = x.owned ? ns_hash_table_members(env, table) : std::vector<GuestAddr>{};
  ns_hash_table_reset(env, table);
  for (GuestAddr m : members) release_owned(env, true, m);
}
void require_member(Environment& env, GuestAddr p, const char* who) {
  if (!p) objc_raise_exception(env, "NSInvalidArgumentException", std::string("*** ") + who + "(): attempt to insert NULL");
}
// Puts the pointer in, in place of an equal member already there.
void NSHashInsert(Environment& env, GuestAddr table, GuestAddr p) {
  require_member(env, p, "NSHashInsert");
  std::optional<GuestAddr> old = ns_hash_table_find(env, table, p);
  if (old && *old == p) return;
  if (old) ns_hash_table_remove(env, table, *old);
  ns_hash_table_add(env, table, p);
  if (old) release_owned(env, extras_of(env, table).owned, *old);
}
void NSHashInsertKnownAbsent(Environment& env, GuestAddr table, GuestAddr p) {
  require_member(env, p, "NSHashInsertKnownAbsent");
  if (ns_hash_table_find(env, table, p))
    objc_raise_exception(env, "NSInvalidArgumentException", "*** NSHashInsertKnownAbsent(): item not absent");
  ns_hash_table_add(env, table, p);
}
// The member already there, or NULL once the pointer is in.
GuestAddr NSHashInsertIfAbsent(Environment& env, GuestAddr table, GuestAddr p) {
  require_member(env, p, "NSHashInsertIfAbsent");
  if (std::optional<GuestAddr> old = ns_hash_table_find(env, table, p)) return *old;
  ns_hash_table_add(env, table, p);
  return 0;
}
GuestAddr NSHashGet(Environment& env, GuestAddr table, GuestAddr p) {
  return ns_hash_table_find(env, table, p).value_or(0);
}
void NSHashRemove(Environment& env, GuestAddr table, GuestAddr p) {
  std::optional<GuestAddr> old = ns_hash_table_find(env, table, p);
  if (!old) return;
  ns_hash_table_remove(env, table, *old);
  release_owned(env, extras_of(env, table).owned, *old);
}
uint32_t NSCountHashTable(Environment& env, GuestAddr table) {
  return uint32_t(ns_hash_table_members(env, table).size());
}
GuestAddr NSAllHashTableObjects(Environment& env, GuestAddr table) {
  std::vector<GuestAddr> members = ns_hash_table_members(env, table);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), members));
}
// Equal when both hold the same number of members and each of the first's is in the second.
bool NSCompareHashTables(Environment& env, GuestAddr a, GuestAddr b) {
  std::vector<GuestAddr> first = ns_hash_table_members(env, a);
  if (first.size() != ns_hash_table_members(env, b).size()) return false;
  for (GuestAddr m : first)
    if (!ns_hash_table_find(env, b, m)) return false;
  return true;
}

// An enumeration walks the members as they were when it began.
TableEnumerator begin_enumeration(Environment& env, GuestAddr table,
                                  std::vector<std::pair<GuestAddr, GuestAddr>> items) {
  TableFunctionsState& s = state(env);
  uint32_t id = s.next_enumeration++;
  if (!id) id = s.next_enumeration++;
  s.enumerations[id] = std::move(items);
  return {id, 0, table};
}
const std::pair<GuestAddr, GuestAddr>* enumeration_next(Environment& env, GuestAddr e) {
  if (!e) return nullptr;
  const GuestMemory& mem = env_memory(env);
  auto& all = state(env).enumerations;
  auto it = all.find(mem.read_u32(e));
  uint32_t at = mem.read_u32(e + 4);
  if (it == all.end() || at >= it->second.size()) return nullptr;
  mem.write_u32(e + 4, at + 1);
  return &it->second[at];
}
void end_enumeration(Environment& env, GuestAddr e) {
  if (e) state(env).enumerations.erase(env_memory(env).read_u32(e));
}

TableEnumerator NSEnumerateHashTable(Environment& env, GuestAddr table) {
  std::vector<std::pair<GuestAddr, GuestAddr>> items;
  for (GuestAddr m : ns_hash_table_members(env, table)) items.emplace_back(m, 0);
  return begin_enumeration(env, table, std::move(items));
}
GuestAddr NSNextHashEnumeratorItem(Environment& env, GuestAddr e) {
  const auto* item = enumeration_next(env, e);
  return item ? item->first : 0;
}
void NSEndHashTableEnumeration(Environment& env, GuestAddr e) { end_enumeration(env, e); }

// The text of one member or key through the table's describe callback; without one, its address.
std::string describe(Environment& env, GuestAddr table, GuestAddr describe_fn, GuestAddr p) {
  if (!describe_fn) return hex_text(p);
  GuestAddr text = GuestAddr(env_call_guest(env, describe_fn, {table, p}));
  return text ? ns_string_to_utf8(env, text) : std::string();
}
// One member a line.
GuestAddr NSStringFromHashTable(Environment& env, GuestAddr table) {
  TableExtras x = extras_of(env, table);
  if (!x.describe && ns_hash_table_options(env, table).value_or(0x102) >> 8 == 0) x.describe = callback(env, kObjectDescribe);
  std::string out;
  for (GuestAddr m : ns_hash_table_members(env, table)) out += describe(env, table, x.describe, m) + "\n";
  return objc_autorelease(env, ns_string_from_utf8(env, out));
}

// ---- map tables ----
GuestAddr NSCreateMapTableWithZone(Environment& env, MapKeyCallBacks k, MapValueCallBacks v, uint32_t, GuestAddr) {
  TableExtras x;
  uint32_t keys = member_options(env, k.hash, k.is_equal, k.retain, k.release, x.owned, "NSCreateMapTable");
  uint32_t values = value_options(env, v, x.value_owned);
  x.describe = k.describe;
  x.value_describe = v.describe;
  x.not_a_key = k.not_a_key;
  GuestAddr table = ns_map_table_create(env, keys, values);
  state(env).extras[table] = x;
  return table;
}
GuestAddr NSCreateMapTable(Environment& env, MapKeyCallBacks k, MapValueCallBacks v, uint32_t capacity) {
  return NSCreateMapTableWithZone(env, k, v, capacity, 0);
}
GuestAddr NSCopyMapTableWithZone(Environment& env, GuestAddr table, GuestAddr) {
  auto [keys, values] = ns_map_table_options(env, table).value_or(std::pair{0x102u, 0x102u});
  GuestAddr copy = ns_map_table_create(env, keys, values);
  TableExtras x = extras_of(env, table);
  x.owned = x.value_owned = false;
  state(env).extras[copy] = x;
  for (auto [key, value] : ns_map_table_entries(env, table)) ns_map_table_set(env, copy, key, value);
  return copy;
}
void release_entries(Environment& env, const TableExtras& x, const std::vector<std::pair<GuestAddr, GuestAddr>>& all) {
  for (auto [key, value] : all) {
    release_owned(env, x.owned, key);
    release_owned(env, x.value_owned, value);
  }
}
std::vector<std::pair<GuestAddr, GuestAddr>> owned_entries(Environment& env, const TableExtras& x, GuestAddr table) {
  return x.owned || x.value_owned ? ns_map_table_entries(env, table) : std::vector<std::pair<GuestAddr, GuestAddr>>{};
}
void NSFreeMapTable(Environment& env, GuestAddr table) {
  if (!table) return;
  TableExtras x = extras_of(env, table);
  auto entries = owned_entries(env, x, table);
  state(env).extras.erase(table);
  objc_release(env, table);
  release_entries(env, x, entries);
}
void NSResetMapTable(Environment& env, GuestAddr table) {
  TableExtras x = extras_of(env, table);
  auto entries = owned_entries(env, x, table);
  ns_map_table_reset(env, table);
  release_entries(env, x, entries);
}
// The key a table refuses: its key callbacks' marker, or for a table the class made, nil object keys.
void require_key(Environment& env, GuestAddr table, GuestAddr key, const char* who) {
  auto& all = state(env).extras;
  bool refused = all.count(table) ? key == all[table].not_a_key
                                  : !key && (ns_map_table_options(env, table).value_or(std::pair{0u, 0u}).first >> 8) == 0;
  if (refused)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         std::string("*** ") + who + "(): attempt to insert notAKeyMarker");
}
// Sets the key's value; an equal key already there stays, and its old value leaves.
void NSMapInsert(Environment& env, GuestAddr table, GuestAddr key, GuestAddr value) {
  require_key(env, table, key, "NSMapInsert");
  std::optional<std::pair<GuestAddr, GuestAddr>> old = ns_map_table_find(env, table, key);
  ns_map_table_set(env, table, old ? old->first : key, value);
  if (old && old->second != value) release_owned(env, extras_of(env, table).value_owned, old->second);
}
void NSMapInsertKnownAbsent(Environment& env, GuestAddr table, GuestAddr key, GuestAddr value) {
  require_key(env, table, key, "NSMapInsertKnownAbsent");
  if (ns_map_table_find(env, table, key))
    objc_raise_exception(env, "NSInvalidArgumentException", "*** NSMapInsertKnownAbsent(): key not absent");
  ns_map_table_set(env, table, key, value);
}
// The key already there, or NULL once the pair is in.
GuestAddr NSMapInsertIfAbsent(Environment& env, GuestAddr table, GuestAddr key, GuestAddr value) {
  require_key(env, table, key, "NSMapInsertIfAbsent");
  if (auto old = ns_map_table_find(env, table, key)) return old->first;
  ns_map_table_set(env, table, key, value);
  return 0;
}
GuestAddr NSMapGet(Environment& env, GuestAddr table, GuestAddr key) {
  auto found = ns_map_table_find(env, table, key);
  return found ? found->second : 0;
}
// Whether the key is there, with the stored key and its value written out.
bool NSMapMember(Environment& env, GuestAddr table, GuestAddr key, GuestAddr original_key, GuestAddr value) {
  auto found = ns_map_table_find(env, table, key);
  if (!found) return false;
  const GuestMemory& mem = env_memory(env);
  if (original_key) mem.write_u32(original_key, found->first);
  if (value) mem.write_u32(value, found->second);
  return true;
}
void NSMapRemove(Environment& env, GuestAddr table, GuestAddr key) {
  auto found = ns_map_table_find(env, table, key);
  if (!found) return;
  ns_map_table_remove(env, table, found->first);
  TableExtras x = extras_of(env, table);
  release_entries(env, x, {*found});
}
uint32_t NSCountMapTable(Environment& env, GuestAddr table) { return uint32_t(ns_map_table_entries(env, table).size()); }
GuestAddr map_column(Environment& env, GuestAddr table, bool keys) {
  std::vector<GuestAddr> column;
  for (auto [key, value] : ns_map_table_entries(env, table)) column.push_back(keys ? key : value);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), column));
}
GuestAddr NSAllMapTableKeys(Environment& env, GuestAddr table) { return map_column(env, table, true); }
GuestAddr NSAllMapTableValues(Environment& env, GuestAddr table) { return map_column(env, table, false); }
// Equal when both hold the same number of keys and each of the first's is in the second.
bool NSCompareMapTables(Environment& env, GuestAddr a, GuestAddr b) {
  auto first = ns_map_table_entries(env, a);
  if (first.size() != ns_map_table_entries(env, b).size()) return false;
  for (auto [key, value] : first)
    if (!ns_map_table_find(env, b, key)) return false;
  return true;
}
TableEnumerator NSEnumerateMapTable(Environment& env, GuestAddr table) {
  return begin_enumeration(env, table, ns_map_table_entries(env, table));
}
bool NSNextMapEnumeratorPair(Environment& env, GuestAddr e, GuestAddr key, GuestAddr value) {
  const auto* item = enumeration_next(env, e);
  if (!item) return false;
  const GuestMemory& mem = env_memory(env);
  if (key) mem.write_u32(key, item->first);
  if (value) mem.write_u32(value, item->second);
  return true;
}
void NSEndMapTableEnumeration(Environment& env, GuestAddr e) { end_enumeration(env, e); }
// One "key = value;" a line.
GuestAddr NSStringFromMapTable(Environment& env, GuestAddr table) {
  TableExtras x = extras_of(env, table);
  if (!state(env).extras.count(table)) {
    auto [keys, values] = ns_map_table_options(env, table).value_or(std::pair{0x102u, 0x102u});
    if (keys >> 8 == 0) x.describe = callback(env, kObjectDescribe);
    if (values >> 8 == 0) x.value_describe = callback(env, kObjectDescribe);
  }
  std::string out;
  for (auto [key, value] : ns_map_table_entries(env, table))
    out += describe(env, table, x.describe, key) + " = " + describe(env, table, x.value_describe, value) + ";\n";
  return objc_autorelease(env, ns_string_from_utf8(env, out));
}

// ---- the exported structures ----
// A field: 0 for NULL, a callback by its number plus one, or one of the two key markers.
constexpr uint8_t kOH = kObjectHash + 1, kOE = kObjectEqual + 1, kOR = kObjectRetain + 1, kOX = kObjectRelease + 1,
                  kOD = kObjectDescribe + 1, kPH = kPointerHash + 1, kPE = kPointerEqual + 1, kPF = kPointerFree + 1,
                  kPD = kPointerDescribe + 1, kID = kIntegerDescribe + 1, kNotAnInteger = 100, kNotAPointer = 101;

template <uint8_t... kFields>
GuestAddr build_structure(Environment& env) {
  constexpr uint8_t fields[] = {kFields...};
  GuestAddr at = mem_static_alloc(env, GuestSize(4 * sizeof fields));
  for (size_t i = 0; i < sizeof fields; i++) {
    uint8_t f = fields[i];
    uint32_t word = f == kNotAnInteger ? 0x80000000u : f == kNotAPointer ? 0xFFFFFFFFu : f ? callback(env, Callback(f - 1)) : 0;
    env_memory(env).write_u32(at + 4 * GuestSize(i), word);
  }
  return at;
}

constexpr HostFunctionEntry kTableFunctions[] = {
    {"_NSCreateHashTable", host_fn<&NSCreateHashTable>},
    {"_NSCreateHashTableWithZone", host_fn<&NSCreateHashTableWithZone>},
    {"_NSCopyHashTableWithZone", host_fn<&NSCopyHashTableWithZone>},
    {"_NSFreeHashTable", host_fn<&NSFreeHashTable>},
    {"_NSResetHashTable", host_fn<&NSResetHashTable>},
    {"_NSHashInsert", host_fn<&NSHashInsert>},
    {"_NSHashInsertKnownAbsent", host_fn<&NSHashInsertKnownAbsent>},
    {"_NSHashInsertIfAbsent", host_fn<&NSHashInsertIfAbsent>},
    {"_NSHashGet", host_fn<&NSHashGet>},
    {"_NSHashRemove", host_fn<&NSHashRemove>},
    {"_NSCountHashTable", host_fn<&NSCountHashTable>},
    {"_NSAllHashTableObjects", host_fn<&NSAllHashTableObjects>},
    {"_NSCompareHashTables", host_fn<&NSCompareHashTables>},
    {"_NSEnumerateHashTable", host_fn<&NSEnumerateHashTable>},
    {"_NSNextHashEnumeratorItem", host_fn<&NSNextHashEnumeratorItem>},
    {"_NSEndHashTableEnumeration", host_fn<&NSEndHashTableEnumeration>},
    {"_NSStringFromHashTable", host_fn<&NSStringFromHashTable>},
    {"_NSCreateMapTable", host_fn<&NSCreateMapTable>},
    {"_NSCreateMapTableWithZone", host_fn<&NSCreateMapTableWithZone>},
    {"_NSCopyMapTableWithZone", host_fn<&NSCopyMapTableWithZone>},
    {"_NSFreeMapTable", host_fn<&NSFreeMapTable>},
    {"_NSResetMapTable", host_fn<&NSResetMapTable>},
    {"_NSMapInsert", host_fn<&NSMapInsert>},
    {"_NSMapInsertKnownAbsent", host_fn<&NSMapInsertKnownAbsent>},
    {"_NSMapInsertIfAbsent", host_fn<&NSMapInsertIfAbsent>},
    {"_NSMapGet", host_fn<&NSMapGet>},
    {"_NSMapMember", host_fn<&NSMapMember>},
    {"_NSMapRemove", host_fn<&NSMapRemove>},
    {"_NSCountMapTable", host_fn<&NSCountMapTable>},
    {"_NSAllMapTableKeys", host_fn<&NSAllMapTableKeys>},
    {"_NSAllMapTableValues", host_fn<&NSAllMapTableValues>},
    {"_NSCompareMapTables", host_fn<&NSCompareMapTables>},
    {"_NSEnumerateMapTable", host_fn<&NSEnumerateMapTable>},
    {"_NSNextMapEnumeratorPair", host_fn<&NSNextMapEnumeratorPair>},
    {"_NSEndMapTableEnumeration", host_fn<&NSEndMapTableEnumeration>},
    {"_NSStringFromMapTable", host_fn<&NSStringFromMapTable>},
};

constexpr DataSymbolEntry kTableDataSymbols[] = {
    {"_NSObjectHashCallBacks", &build_structure<kOH, kOE, kOR, kOX, kOD>},
    {"_NSNonRetainedObjectHashCallBacks", &build_structure<kOH, kOE, 0, 0, kOD>},
    {"_NSNonOwnedPointerHashCallBacks", &build_structure<kPH, kPE, 0, 0, kPD>},
    {"_NSOwnedPointerHashCallBacks", &build_structure<kPH, kPE, 0, kPF, kPD>},
    {"_NSOwnedObjectIdentityHashCallBacks", &build_structure<kPH, kPE, kOR, kOX, kOD>},
    {"_NSIntegerHashCallBacks", &build_structure<kPH, kPE, 0, 0, kID>},
    {"_NSIntHashCallBacks", &build_structure<kPH, kPE, 0, 0, kID>},
    {"_NSObjectMapKeyCallBacks", &build_structure<kOH, kOE, kOR, kOX, kOD, 0>},
    {"_NSNonRetainedObjectMapKeyCallBacks", &build_structure<kOH, kOE, 0, 0, kOD, 0>},
    {"_NSNonOwnedPointerMapKeyCallBacks", &build_structure<kPH, kPE, 0, 0, kPD, 0>},
    {"_NSNonOwnedPointerOrNullMapKeyCallBacks", &build_structure<kPH, kPE, 0, 0, kPD, kNotAPointer>},
    {"_NSOwnedPointerMapKeyCallBacks", &build_structure<kPH, kPE, 0, kPF, kPD, 0>},
    {"_NSIntegerMapKeyCallBacks", &build_structure<kPH, kPE, 0, 0, kID, kNotAnInteger>},
    {"_NSIntMapKeyCallBacks", &build_structure<kPH, kPE, 0, 0, kID, kNotAnInteger>},
    {"_NSObjectMapValueCallBacks", &build_structure<kOR, kOX, kOD>},
    {"_NSNonRetainedObjectMapValueCallBacks", &build_structure<0, 0, kOD>},
    {"_NSNonOwnedPointerMapValueCallBacks", &build_structure<0, 0, kPD>},
    {"_NSOwnedPointerMapValueCallBacks", &build_structure<0, kPF, kPD>},
    {"_NSIntegerMapValueCallBacks", &build_structure<0, 0, kID>},
    {"_NSIntMapValueCallBacks", &build_structure<0, 0, kID>},
};

}  // namespace

std::span<const HostFunctionEntry> foundation_table_functions() { return kTableFunctions; }
std::span<const DataSymbolEntry> foundation_table_data_symbols() { return kTableDataSymbols; }

}  // namespace vh
