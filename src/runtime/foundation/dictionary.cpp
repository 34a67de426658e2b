/*
 * Gives the app its dictionaries, whose entries live in a host-side state attached to each object:
 * parallel lists of keys and values in insertion order, with a hash index over the positions.
 * Entries go in through ns_dictionary_set and out through ns_dictionary_remove or clear, which
 * keep the lists, the index and the reference counts in step. Readers of whole dictionaries take a
 * copy of the pairs from ns_dictionary_keys, which asks app subclasses by message. Hashing,
 * comparing, copying and releasing can run app code that changes the same dictionary, so state is
 * fetched again after such calls and positions are checked again.
 */
#include "runtime/foundation/dictionary.h"

#include <cmath>
#include <cstring>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/descriptions.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/kvc.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr std::string_view kNilValue = "*** -[NSDictionary initWithObjects:forKeys:]: attempt to insert nil object";

// Null for an object with no dictionary state, so callers test it. A pointer from here should not
// be kept across a call that can run app code, since that code may change or replace the state.
NsDictionaryState* state_of(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nsdictionary(objc_runtime(env), obj);
}
// Whether the dictionary is an app subclass that keeps its own entries: read through its
// keyEnumerator and objectForKey:, not through the host state its superclass gave it.
bool own_entries(Environment& env, GuestAddr obj) { return objc_app_class_overrides(env, obj, {"keyEnumerator"}); }
// For writers: an object that has no state yet gets an empty one instead of being refused.
NsDictionaryState& ensure_state(Environment& env, GuestAddr obj) {
  if (NsDictionaryState* s = state_of(env, obj)) return *s;
  return objc_host_object_insert_nsdictionary(objc_runtime(env), obj, NsDictionaryState{});
}
GuestAddr send0(Environment& env, GuestAddr obj, std::string_view sel) {
  return objc_send_message(env, obj, objc_intern_selector(env, sel)).first;
}
// The ids must already be out of the dictionary's state, because a release can run a dealloc that
// reads or changes that dictionary.
void release_values(Environment& env, std::span<const GuestAddr> ids) {
  for (GuestAddr o : ids) objc_release(env, o);
}

// The position of the stored key equal to the probe (stored key first), among the keys filed
// under the probe's hash.
std::optional<uint32_t> index_of_hashed(Environment& env, GuestAddr dict, GuestAddr probe, uint32_t hash) {
  // The search is given a way to fetch the state and not a pointer to it, because each comparison
  // may run an app's isEqual: that alters the dictionary.
  return ns_hash_index_find(
      hash, [&] { return state_of(env, dict); },
      [&](NsDictionaryState& s, uint32_t pos) { return ns_object_is_equal(env, s.keys[pos], probe); });
}
std::optional<uint32_t> index_of(Environment& env, GuestAddr dict, GuestAddr probe) {
  // Without a state there is nothing to search, so the probe is not even asked for its hash.
  if (!state_of(env, dict)) return std::nullopt;
  return index_of_hashed(env, dict, probe, ns_object_hash(env, probe));
}

void clear(Environment& env, GuestAddr dict) {
  NsDictionaryState* s = state_of(env, dict);
  if (!s) return;
  // The count moves even though the entries all go at once, so a fast enumeration in progress can
  // notice the change.
  s->mutations++;
  s->index.clear();
  s->changeable_hashes = 0;
  // The lists are moved out before anything is released. A dealloc run by a release then finds an
  // empty dictionary, and the loops walk local vectors that it cannot alter.
  std::vector<GuestAddr> keys = std::move(s->keys);
  std::vector<GuestAddr> values = std::move(s->values);
  // A moved-from vector may hold anything the library leaves in it, so both are cleared to make
  // them surely empty.
  s->keys.clear();
  s->values.clear();
  release_values(env, keys);
  release_values(env, values);
}

// Every initialiser: the incoming pairs are held while the old entries go, so pairs that only
// the receiver kept alive (its own entries, or a dictionary among its values) survive.
GuestAddr reset_with_pairs(Environment& env, GuestAddr dict, const std::vector<NsPair>& pairs) {
  // These are temporary holds, separate from the references the dictionary takes for itself in
  // ns_dictionary_set. let_go gives them back on both ways out.
  for (auto [k, v] : pairs) {
    objc_retain(env, k);
    objc_retain(env, v);
  }
  auto let_go = [&] {
    for (auto [k, v] : pairs) {
      objc_release(env, k);
      objc_release(env, v);
    }
  };
  clear(env, dict);
  // A receiver that had no state is passed over by clear, so an empty state is attached here in
  // either case.
  objc_host_object_insert_nsdictionary(objc_runtime(env), dict, NsDictionaryState{});
  for (auto [k, v] : pairs) {
    // The temporary holds are given back before the raise, since control does not come back here
    // to release them afterwards.
    if (!v) {
      let_go();
      objc_raise_exception(env, "NSInvalidArgumentException", std::string(kNilValue));
    }
    ns_dictionary_set(env, dict, k, v);
  }
  let_go();
  return dict;
}

// object, key, object, key ... up to the first nil object.
std::vector<NsPair> read_objects_and_keys(GuestAddr first, GuestVarArgs& rest) {
  std::vector<NsPair> pairs;
  // A nil object ends the list before a key is read for it. The arguments v1, k1, v2, k2, nil give
  // the pairs (k1, v1) and (k2, v2): the app passes the object first, while a pair stores the key
  // first.
  for (GuestAddr o = first; o; o = rest.next_u32()) {
    GuestAddr k = rest.next_u32();
    pairs.emplace_back(k, o);
  }
  return pairs;
}
std::vector<NsPair> read_c_pairs(Environment& env, GuestAddr objects, GuestAddr keys, uint32_t n) {
  std::vector<NsPair> pairs;
  // With a count of 0 the two pointers are not looked at, so they may be null.
  if (!n) return pairs;
  GuestMemory& mem = env_cpu(env).memory();
  // Both arrays are checked over their full length before the vector is sized, so a bad count
  // fails before memory is taken for it. The product is 64-bit: 0x40000000 entries make 2^32
  // bytes, where 32 bits would wrap to 0.
  const uint8_t* o = mem.check(objects, uint64_t(n) * 4);
  const uint8_t* k = mem.check(keys, uint64_t(n) * 4);
  pairs.resize(n);
  for (uint32_t i = 0; i < n; i++) {
    std::memcpy(&pairs[i].first, k + 4 * i, 4);
    std::memcpy(&pairs[i].second, o + 4 * i, 4);
  }
  return pairs;
}
// Pairs by position, key first, and ends with the shorter list.
std::vector<NsPair> zip(const std::vector<GuestAddr>& keys, const std::vector<GuestAddr>& objects) {
  std::vector<NsPair> pairs;
  for (size_t i = 0; i < keys.size() && i < objects.size(); i++) pairs.emplace_back(keys[i], objects[i]);
  return pairs;
}

// Builds an instance of the receiver's class, so a factory method sent to a subclass returns that
// subclass. The entries are stored directly, without sending init.
GuestAddr new_autoreleased(Environment& env, GuestAddr receiver, std::span<const NsPair> pairs) {
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, ns_receiver_class(env, receiver), pairs));
}

// ---- class methods ----

GuestAddr NSDictionary_class_alloc(Environment& env, GuestAddr self, GuestAddr) {
  // The empty state is attached at allocation, so the object can already be read and written
  // before an initialiser runs.
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  objc_host_object_insert_nsdictionary(objc_runtime(env), obj, NsDictionaryState{});
  return obj;
}
GuestAddr NSDictionary_class_allocWithZone(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr) {
  return NSDictionary_class_alloc(env, self, cmd);
}
GuestAddr NSDictionary_class_dictionary(Environment& env, GuestAddr self, GuestAddr) {
  return new_autoreleased(env, self, {});
}
// The capacity is a hint about size and changes nothing the app can observe, so it is ignored.
GuestAddr NSMutableDictionary_class_dictionaryWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return new_autoreleased(env, self, {});
}
GuestAddr NSDictionary_class_dictionaryWithObjectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj,
                                                        GuestAddr key) {
  // When both are nil, the message names the key.
  if (!obj || !key)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         std::string("*** +[NSDictionary dictionaryWithObject:forKey:]: ") +
                             (key ? "object" : "key") + " cannot be nil");
  NsPair one[1] = {{key, obj}};
  return new_autoreleased(env, self, one);
}
GuestAddr NSDictionary_class_dictionaryWithObjectsAndKeys(Environment& env, GuestAddr self, GuestAddr, GuestAddr first,
                                                          GuestVarArgs rest) {
  // A nil first object gives an empty dictionary.
  return new_autoreleased(env, self, read_objects_and_keys(first, rest));
}
GuestAddr NSDictionary_class_dictionaryWithObjectsForKeys(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects,
                                                          GuestAddr keys) {
  std::vector<GuestAddr> o = ns_array_to_vec(env, objects);
  std::vector<GuestAddr> k = ns_array_to_vec(env, keys);
  // The counts are compared before zip runs, because zip would silently drop the surplus of the
  // longer list.
  if (o.size() != k.size())
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "*** -[NSDictionary initWithObjects:forKeys:]: count of objects differs from count of keys");
  return new_autoreleased(env, self, zip(k, o));
}
GuestAddr NSDictionary_class_dictionaryWithObjectsForKeysCount(Environment& env, GuestAddr self, GuestAddr,
                                                               GuestAddr objects, GuestAddr keys, uint32_t n) {
  return new_autoreleased(env, self, read_c_pairs(env, objects, keys, n));
}
GuestAddr NSDictionary_class_dictionaryWithDictionary(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // ns_dictionary_keys returns whole pairs, not just keys. The values are shared with the source,
  // and a nil source gives an empty dictionary.
  return new_autoreleased(env, self, ns_dictionary_keys(env, other));
}
GuestAddr NSDictionary_class_dictionaryWithContentsOfFile(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  std::optional<GuestAddr> loaded = ns_load_plist_file(env, path, "NSDictionary");
  if (!loaded) return 0;
  // The loaded dictionary is an owned reference. It is released after the new dictionary has taken
  // its own hold on the entries, since until then it may be all that keeps them alive.
  GuestAddr result = new_autoreleased(env, self, ns_dictionary_keys(env, *loaded));
  objc_release(env, *loaded);
  return result;
}

// ---- initialisers ----

GuestAddr NSDictionary_init(Environment& env, GuestAddr self, GuestAddr) {
  // Sending init to a dictionary that already has entries releases them and leaves it empty.
  clear(env, self);
  objc_host_object_insert_nsdictionary(objc_runtime(env), self, NsDictionaryState{});
  return self;
}
GuestAddr NSMutableDictionary_initWithCapacity(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t) {
  return NSDictionary_init(env, self, cmd);
}
GuestAddr NSDictionary_initWithDictionary(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return reset_with_pairs(env, self, ns_dictionary_keys(env, other));
}
GuestAddr NSDictionary_initWithObjectsAndKeys(Environment& env, GuestAddr self, GuestAddr, GuestAddr first,
                                              GuestVarArgs rest) {
  return reset_with_pairs(env, self, read_objects_and_keys(first, rest));
}
GuestAddr NSDictionary_initWithObjectsForKeys(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects,
                                              GuestAddr keys) {
  return reset_with_pairs(env, self, zip(ns_array_to_vec(env, keys), ns_array_to_vec(env, objects)));
}
GuestAddr NSDictionary_initWithObjectsForKeysCount(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects,
                                                   GuestAddr keys, uint32_t n) {
  return reset_with_pairs(env, self, read_c_pairs(env, objects, keys, n));
}
GuestAddr NSDictionary_initWithContentsOfFile(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  std::optional<GuestAddr> loaded = ns_load_plist_file(env, path, "NSDictionary");
  if (!loaded) {
    // A failed initialiser consumes its receiver: the app gets nil back and has no pointer left
    // with which to release what alloc gave it.
    objc_release(env, self);
    return 0;
  }
  // Runs before the loaded dictionary is released, because the pairs are borrowed from it until
  // ns_dictionary_set has retained them.
  reset_with_pairs(env, self, ns_dictionary_keys(env, *loaded));
  objc_release(env, *loaded);
  return self;
}

// ---- reading ----

uint32_t NSDictionary_count(Environment& env, GuestAddr self, GuestAddr) {
  NsDictionaryState* s = state_of(env, self);
  return s ? uint32_t(s->keys.size()) : 0;
}
GuestAddr NSDictionary_objectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  if (!key) return 0;
  std::optional<uint32_t> pos = index_of(env, self, key);
  // The state is fetched after the search and the position checked against the current size,
  // because an isEqual: run by the search may have removed entries. The value is returned without
  // a retain.
  NsDictionaryState* s = state_of(env, self);
  return pos && s && *pos < s->values.size() ? s->values[*pos] : 0;
}
GuestAddr NSDictionary_valueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  std::string text = ns_string_to_utf8(env, key);
  // A key starting with @ is handed to key-value coding without the sign, so @count asks the
  // dictionary itself for count. Any other key is looked up among the entries.
  if (!text.empty() && text[0] == '@') return ns_kvc_value_for_key(env, self, std::string_view(text).substr(1));
  return ns_dictionary_get(env, self, key);
}
// The keys or the values, in entry order.
std::vector<GuestAddr> members(Environment& env, GuestAddr self, bool values) {
  std::vector<GuestAddr> ids;
  // A plain dictionary is answered by copying one of its lists, without building pairs.
  if (NsDictionaryState* s = state_of(env, self); s && !own_entries(env, self)) return values ? s->values : s->keys;
  // An object with no state must be answered here. ns_dictionary_keys would send it allKeys, which
  // leads back to this function without end.
  if (!state_of(env, self)) return ids;
  for (auto [k, v] : ns_dictionary_keys(env, self)) ids.push_back(values ? v : k);
  return ids;
}
// The array is a snapshot of the list, so later changes to the dictionary do not show in it.
GuestAddr listing(Environment& env, GuestAddr self, bool values) {
  return objc_autorelease(
      env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), members(env, self, values)));
}
GuestAddr NSDictionary_allKeys(Environment& env, GuestAddr self, GuestAddr) {
  return listing(env, self, false);
}
GuestAddr NSDictionary_allValues(Environment& env, GuestAddr self, GuestAddr) {
  return listing(env, self, true);
}
GuestAddr NSDictionary_allKeysForObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  std::vector<GuestAddr> keys;
  // The value in the dictionary is the one compared against the argument, and every match counts,
  // so one object stored under two keys gives both keys. The walk is over a copy of the pairs, as
  // the comparison may run app code.
  for (auto [k, v] : ns_dictionary_keys(env, self))
    if (ns_object_is_equal(env, v, obj)) keys.push_back(k);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), keys));
}
GuestAddr NSDictionary_keyEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  // Reads the host state directly and not through members. For a subclass that overrides
  // keyEnumerator, members would send keyEnumerator again, so an override that calls super would
  // never finish.
  NsDictionaryState* s = state_of(env, self);
  return ns_enumerator_new_autoreleased(env, s ? s->keys : std::vector<GuestAddr>{});
}
GuestAddr NSDictionary_objectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  // Goes through members, so a subclass that keeps its own entries has its own values enumerated.
  return ns_enumerator_new_autoreleased(env, members(env, self, true));
}
uint32_t NSDictionary_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state,
                                         GuestAddr buffer, uint32_t capacity) {
  NsDictionaryState* s = state_of(env, self);
  if (!s) return ns_fast_enumeration_fill(env, 0, {}, 0, state, buffer, capacity);
  // A plain dictionary passes its mutation counter, which moves on every insertion, replacement
  // and removal, so a change made between two calls can be noticed.
  if (!own_entries(env, self)) return ns_fast_enumeration_fill(env, self, s->keys, s->mutations, state, buffer, capacity);
  // An app subclass's keys, read again at each call; their number stands for the mutations.
  std::vector<GuestAddr> keys = members(env, self, false);
  return ns_fast_enumeration_fill(env, self, keys, uint32_t(keys.size()), state, buffer, capacity);
}
void NSDictionary_enumerateKeysAndObjectsUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  constexpr std::string_view kMethod = "-[NSDictionary enumerateKeysAndObjectsUsingBlock:]";
  ns_check_block(env, block, kMethod);
  // The pairs are copied before the first call, so a block that adds or removes entries does not
  // shift the positions still to be visited.
  std::vector<NsPair> entries = ns_dictionary_keys(env, self);
  ns_enumerate_with_block(env, block, kMethod, entries.size(), [&](size_t i) { return entries[i]; });
}
bool NSDictionary_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other || !objc_is_kind_of_class_named(env, other, "NSDictionary")) return false;
  std::vector<NsPair> mine = ns_dictionary_keys(env, self);
  // With the counts equal and keys unique within a dictionary, checking that the other holds an
  // equal value under each of these keys is enough; no second pass the other way is needed.
  if (mine.size() != ns_dictionary_keys(env, other).size()) return false;
  for (auto [k, v] : mine)
    if (!ns_object_is_equal(env, v, ns_dictionary_get(env, other, k))) return false;
  return true;
}
GuestAddr NSDictionary_description(Environment& env, GuestAddr self, GuestAddr) {
  NsDescribing describing(env);
  std::string out = "{\n";
  // Lines follow the entry order and are not sorted, so two equal dictionaries filled in a
  // different order can print differently.
  for (auto [k, v] : ns_dictionary_keys(env, self)) {
    ns_description_append(env, out, {"    ", ns_description_quote(ns_object_description_text(env, k)), " = ",
                              ns_object_member_description_text(env, v), ";\n"});
  }
  out += "}";
  return objc_autorelease(env, ns_string_from_utf8(env, out));
}
GuestAddr NSDictionary_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // A mutable receiver needs a separate immutable dictionary, while any other is its own copy and
  // just gains a reference. Both paths return a reference the caller owns, as copy methods must,
  // so neither autoreleases.
  if (ns_is_kind_of(env, self, "NSMutableDictionary"))
    return ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), ns_dictionary_keys(env, self));
  return objc_retain(env, self);
}
GuestAddr NSDictionary_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // Even a mutable receiver gets a new object. The copy is shallow: both dictionaries share the
  // values.
  return ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSMutableDictionary"),
                                      ns_dictionary_keys(env, self));
}
bool NSDictionary_writeToFile(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, bool atomically) {
  return ns_write_plist_file(env, self, path, atomically);
}
void NSDictionary_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The entries are released first, while the object and its state still exist, as their deallocs
  // may still reach the dictionary. The enumeration record goes next, before the address is freed
  // and can be used by another object.
  clear(env, self);
  ns_fast_enumeration_forget(env, self);
  objc_free_object(env, self);
}

// ---- mutation ----

void NSMutableDictionary_setObjectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, GuestAddr key) {
  // ns_dictionary_set does not itself test for nil, so both checks stand here. The key is tested
  // first because the message for a nil object describes the key.
  if (!key)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "*** -[__NSDictionaryM setObject:forKey:]: key cannot be nil");
  if (!obj)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "*** -[__NSDictionaryM setObject:forKey:]: object cannot be nil (key: " +
                             ns_object_description_text(env, key) + ")");
  ns_dictionary_set(env, self, key, obj);
}
void NSMutableDictionary_setValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr key) {
  // A nil value means removal here, where setObject:forKey: raises.
  if (value)
    ns_dictionary_set(env, self, key, value);
  else
    ns_dictionary_remove(env, self, key);
}
void NSMutableDictionary_removeObjectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  ns_dictionary_remove(env, self, key);
}
void NSMutableDictionary_removeObjectsForKeys(Environment& env, GuestAddr self, GuestAddr, GuestAddr keys) {
  // A key that is not in the dictionary is passed over, so the array may name absent keys.
  for (GuestAddr k : ns_array_to_vec(env, keys)) ns_dictionary_remove(env, self, k);
}
void NSMutableDictionary_removeAllObjects(Environment& env, GuestAddr self, GuestAddr) { clear(env, self); }
void NSMutableDictionary_addEntriesFromDictionary(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // The pairs are copied before the first store, so a dictionary can be added to itself. A key
  // already present keeps its position and takes the new value.
  for (auto [k, v] : ns_dictionary_keys(env, other)) ns_dictionary_set(env, self, k, v);
}
void NSMutableDictionary_setDictionary(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  std::vector<NsPair> pairs = ns_dictionary_keys(env, other);
  // The pairs are held across the clear, because the other dictionary may be the receiver itself
  // or be kept alive by it alone.
  for (auto [k, v] : pairs) {
    objc_retain(env, k);
    objc_retain(env, v);
  }
  clear(env, self);
  for (auto [k, v] : pairs) {
    ns_dictionary_set(env, self, k, v);
    // Once stored, the entry has references of its own, so the temporary holds can go pair by
    // pair.
    objc_release(env, k);
    objc_release(env, v);
  }
}

// ---- deep copies, file attributes, subscripts and blocks ----

bool yes(uint64_t result) { return (result & 0xff) != 0; }
GuestAddr NSDictionary_initWithDictionaryCopyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr dict,
                                                   uint32_t flag) {
  if (!flag) return objc_send_named(env, self, "initWithDictionary:", {dict});
  std::vector<NsPair> entries = ns_dictionary_keys(env, dict);
  std::vector<GuestAddr> values;
  // The values alone are gathered for copying, since ns_dictionary_set copies each key anyway.
  for (auto& e : entries) values.push_back(e.second);
  std::vector<GuestAddr> copies = ns_copy_each(env, values);
  for (size_t i = 0; i < entries.size(); i++) entries[i].second = copies[i];
  GuestAddr temporary = ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), entries);
  // The temporary dictionary has retained the copies by now, so the references from ns_copy_each
  // are given back. After the temporary goes too, the result is what keeps the copies alive.
  for (GuestAddr c : copies) objc_release(env, c);
  // Sent as a message, so an app subclass's own initWithDictionary: sees the copied values.
  GuestAddr result = objc_send_named(env, self, "initWithDictionary:", {temporary});
  objc_release(env, temporary);
  return result;
}
// Asks through objectForKey: and not the host state, so a subclass with its own storage answers
// the file accessors too. A missing attribute gives 0, which is nil.
GuestAddr file_attribute(Environment& env, GuestAddr self, std::string_view key) {
  return objc_send_named(env, self, "objectForKey:", {ns_string_intern(env, key)});
}
uint64_t NSDictionary_fileSize(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr size = file_attribute(env, self, "NSFileSize");
  if (!size) return 0;
  std::optional<NumberValue> n = ns_number_value_of(env, size);
  if (!n) return 0;
  // An unsigned value is returned as it is, because a double would lose the low bits of a size
  // above 2^53.
  if (n->kind == NumberValue::Kind::UInt) return n->u;
  double d = ns_number_to_double(*n);
  // Converting a double outside the range of uint64 is undefined, so such values are settled
  // first: NaN and anything not above zero give 0.
  if (std::isnan(d) || d <= 0) return 0;
  // As a double this constant rounds to 2^64, so whatever passes the test lies below 2^64 and fits
  // the cast.
  if (d >= 18446744073709551615.0) return UINT64_MAX;
  return uint64_t(d);
}
GuestAddr NSDictionary_fileType(Environment& env, GuestAddr self, GuestAddr) {
  return file_attribute(env, self, "NSFileType");
}
GuestAddr NSDictionary_fileModificationDate(Environment& env, GuestAddr self, GuestAddr) {
  return file_attribute(env, self, "NSFileModificationDate");
}
GuestAddr NSDictionary_fileCreationDate(Environment& env, GuestAddr self, GuestAddr) {
  return file_attribute(env, self, "NSFileCreationDate");
}
GuestAddr NSDictionary_fileOwnerAccountName(Environment& env, GuestAddr self, GuestAddr) {
  return file_attribute(env, self, "NSFileOwnerAccountName");
}
GuestAddr NSDictionary_fileGroupOwnerAccountName(Environment& env, GuestAddr self, GuestAddr) {
  return file_attribute(env, self, "NSFileGroupOwnerAccountName");
}
// A number attribute as the accessor's integer (0 when absent); a flag as its BOOL.
template <const char* Key>
uint32_t NSDictionary_file_number(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr n = file_attribute(env, self, Key);
  // The conversion is sent to the stored object, so its own class decides how it becomes an
  // integer.
  return n ? objc_send_named(env, n, "unsignedIntValue") : 0;
}
template <const char* Key>
bool NSDictionary_file_flag(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr n = file_attribute(env, self, Key);
  // A missing attribute reads as NO. The mask keeps the BOOL in the low byte.
  return n && (objc_send_named(env, n, "boolValue") & 0xFF) != 0;
}
// These names are arrays and not plain literals because a string literal cannot be a template
// argument, while the address of a static array can. Each one selects an instantiation of the two
// accessors above.
constexpr char kFileGroupOwnerAccountID[] = "NSFileGroupOwnerAccountID";
constexpr char kFileOwnerAccountID[] = "NSFileOwnerAccountID";
constexpr char kFileHFSCreatorCode[] = "NSFileHFSCreatorCode";
constexpr char kFileHFSTypeCode[] = "NSFileHFSTypeCode";
constexpr char kFilePosixPermissions[] = "NSFilePosixPermissions";
constexpr char kFileSystemFileNumber[] = "NSFileSystemFileNumber";
constexpr char kFileSystemNumber[] = "NSFileSystemNumber";
constexpr char kFileExtensionHidden[] = "NSFileExtensionHidden";
constexpr char kFileAppendOnly[] = "NSFileAppendOnly";
constexpr char kFileImmutable[] = "NSFileImmutable";

// The values and keys in one order, each list written when its buffer is given.
void NSDictionary_getObjects_andKeys(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects, GuestAddr keys) {
  // The app must provide room for count entries in each buffer it passes, as no length comes with
  // the call.
  const std::vector<NsPair> entries = ns_dictionary_keys(env, self);
  // With no entries the buffers are not checked, so the app may pass any pointers.
  if (entries.empty()) return;
  const uint64_t bytes = uint64_t(entries.size()) * 4;
  // Both buffers are checked whole before either is written.
  if (objects) env_memory(env).check_write(objects, bytes);
  if (keys) env_memory(env).check_write(keys, bytes);
  for (size_t i = 0; i < entries.size(); i++) {
    if (objects) env_memory(env).write_u32(objects + GuestAddr(4 * i), entries[i].second);
    if (keys) env_memory(env).write_u32(keys + GuestAddr(4 * i), entries[i].first);
  }
}
// A dictionary has no order to reverse, and every walk is serial: the options change nothing.
void NSDictionary_enumerateKeysAndObjectsWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t,
                                                     GuestAddr block) {
  constexpr std::string_view kMethod = "-[NSDictionary enumerateKeysAndObjectsWithOptions:usingBlock:]";
  ns_check_block(env, block, kMethod);
  std::vector<NsPair> entries = ns_dictionary_keys(env, self);
  ns_enumerate_with_block(env, block, kMethod, entries.size(), [&](size_t i) { return entries[i]; });
}
// Each entry as a line of a strings file: "key" = "value"; with quotes and backslashes escaped.
GuestAddr NSDictionary_descriptionInStringsFileFormat(Environment& env, GuestAddr self, GuestAddr) {
  auto quoted = [&](GuestAddr obj) {
    std::string text = ns_object_description_text(env, obj), out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      // A raw line break would split the entry over two lines, so it is written as a backslash and
      // n. A quote or backslash has already gained its leading backslash above and is then added
      // as itself.
      if (c == '\n') {
        out += "\\n";
        continue;
      }
      out += c;
    }
    return out + "\"";
  };
  std::string out;
  // Key and value are both quoted whatever they contain: key a with value b gives "a" = "b"; on
  // its own line.
  for (auto [k, v] : ns_dictionary_keys(env, self)) out += quoted(k) + " = " + quoted(v) + ";\n";
  return objc_autorelease(env, ns_string_from_utf8(env, out));
}
// Goes through the objectForKey: message, so an app subclass that overrides it also answers
// subscripts.
GuestAddr NSDictionary_objectForKeyedSubscript(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return objc_send_named(env, self, "objectForKey:", {key});
}
void NSMutableDictionary_setObject_forKeyedSubscript(Environment& env, GuestAddr self, GuestAddr, GuestAddr object,
                                                     GuestAddr key) {
  // Sent as a message for the same reason as the read. A nil object therefore raises in
  // setObject:forKey: and does not remove the key.
  objc_send_named(env, self, "setObject:forKey:", {object, key});
}
GuestAddr NSDictionary_objectsForKeys_notFoundMarker(Environment& env, GuestAddr self, GuestAddr, GuestAddr keys,
                                                     GuestAddr marker) {
  std::vector<GuestAddr> values;
  for (GuestAddr key : ns_array_to_vec(env, keys)) {
    GuestAddr value = objc_send_named(env, self, "objectForKey:", {key});
    // An array cannot hold nil, so a missing key needs a marker to stand in its place.
    if (!value && !marker) {
      objc_raise_exception(env, "NSInvalidArgumentException",
                           "-[NSDictionary objectsForKeys:notFoundMarker:]: a key is missing and the marker is nil");
    }
    // One element is added per requested key, so positions match the key array: keys a and x with
    // only a present give the value of a, then the marker.
    values.push_back(value ? value : marker);
  }
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), values));
}
GuestAddr keys_passing(Environment& env, GuestAddr self, GuestAddr block, std::string_view method) {
  ns_check_block(env, block, method);
  const std::vector<NsPair> entries = ns_dictionary_keys(env, self);
  std::vector<GuestAddr> keys;
  // The result callback is given the block's answer but not its index, so the argument callback
  // records which entry is being tested.
  size_t current = 0;
  ns_call_block_with_stop(
      env, block, method, entries.size(),
      [&](uint64_t i) {
        current = size_t(i);
        return std::vector<uint32_t>{entries[i].first, entries[i].second};
      },
      [&](uint64_t r) {
        // The entry is taken from the copied pairs, so it is still the one the block saw even if
        // the block changed the dictionary.
        if (yes(r)) keys.push_back(entries[current].first);
        return false;
      });
  return ns_set_autoreleased_of(env, keys);
}
GuestAddr NSDictionary_keysOfEntriesPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  return keys_passing(env, self, block, "-[NSDictionary keysOfEntriesPassingTest:]");
}
GuestAddr NSDictionary_keysOfEntriesWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t,
                                                GuestAddr block) {
  return keys_passing(env, self, block, "-[NSDictionary keysOfEntriesWithOptions:passingTest:]");
}

constexpr HostMethod kDictionaryClassMethods[] = {
    {"alloc", host_fn<&NSDictionary_class_alloc>},
    {"allocWithZone:", host_fn<&NSDictionary_class_allocWithZone>},
    {"dictionary", host_fn<&NSDictionary_class_dictionary>},
    {"dictionaryWithObject:forKey:", host_fn<&NSDictionary_class_dictionaryWithObjectForKey>},
    {"dictionaryWithObjectsAndKeys:", host_fn<&NSDictionary_class_dictionaryWithObjectsAndKeys>},
    {"dictionaryWithObjects:forKeys:", host_fn<&NSDictionary_class_dictionaryWithObjectsForKeys>},
    {"dictionaryWithObjects:forKeys:count:", host_fn<&NSDictionary_class_dictionaryWithObjectsForKeysCount>},
    {"dictionaryWithDictionary:", host_fn<&NSDictionary_class_dictionaryWithDictionary>},
    {"dictionaryWithContentsOfFile:", host_fn<&NSDictionary_class_dictionaryWithContentsOfFile>},
};
// NSMutableDictionary inherits this table. Where an entry names the same host function as another,
// as isEqual: and isEqualToDictionary: do, a change to that function reaches both selectors.
constexpr HostMethod kDictionaryMethods[] = {
    {"init", host_fn<&NSDictionary_init>},
    {"initWithDictionary:", host_fn<&NSDictionary_initWithDictionary>},
    {"initWithObjectsAndKeys:", host_fn<&NSDictionary_initWithObjectsAndKeys>},
    {"initWithObjects:forKeys:", host_fn<&NSDictionary_initWithObjectsForKeys>},
    {"initWithObjects:forKeys:count:", host_fn<&NSDictionary_initWithObjectsForKeysCount>},
    {"initWithContentsOfFile:", host_fn<&NSDictionary_initWithContentsOfFile>},
    {"count", host_fn<&NSDictionary_count>, HostCallKind::leaf},
    {"objectForKey:", host_fn<&NSDictionary_objectForKey>, HostCallKind::leaf},
    {"valueForKey:", host_fn<&NSDictionary_valueForKey>},
    {"allKeys", host_fn<&NSDictionary_allKeys>},
    {"allValues", host_fn<&NSDictionary_allValues>},
    {"allKeysForObject:", host_fn<&NSDictionary_allKeysForObject>},
    {"keyEnumerator", host_fn<&NSDictionary_keyEnumerator>},
    {"objectEnumerator", host_fn<&NSDictionary_objectEnumerator>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&NSDictionary_countByEnumerating>, HostCallKind::leaf},
    {"enumerateKeysAndObjectsUsingBlock:", host_fn<&NSDictionary_enumerateKeysAndObjectsUsingBlock>},
    {"isEqual:", host_fn<&NSDictionary_isEqual>},
    {"hash", host_fn<&NSDictionary_count>},  // equal dictionaries hash alike
    {"isEqualToDictionary:", host_fn<&NSDictionary_isEqual>},
    {"description", host_fn<&NSDictionary_description>},
    {"copyWithZone:", host_fn<&NSDictionary_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSDictionary_mutableCopyWithZone>},
    {"writeToFile:atomically:", host_fn<&NSDictionary_writeToFile>},
    {"dealloc", host_fn<&NSDictionary_dealloc>},
    {"initWithDictionary:copyItems:", host_fn<&NSDictionary_initWithDictionaryCopyItems>},
    {"descriptionWithLocale:indent:", host_fn<&ns_description_with_locale_indent>},
    {"fileType", host_fn<&NSDictionary_fileType>},
    {"fileSize", host_fn<&NSDictionary_fileSize>},
    {"fileModificationDate", host_fn<&NSDictionary_fileModificationDate>},
    {"descriptionWithLocale:", host_fn<&ns_description_with_locale>},
    {"objectForKeyedSubscript:", host_fn<&NSDictionary_objectForKeyedSubscript>},
    {"objectsForKeys:notFoundMarker:", host_fn<&NSDictionary_objectsForKeys_notFoundMarker>},
    {"keysOfEntriesPassingTest:", host_fn<&NSDictionary_keysOfEntriesPassingTest>},
    {"keysOfEntriesWithOptions:passingTest:", host_fn<&NSDictionary_keysOfEntriesWithOptions>},
    {"getObjects:andKeys:", host_fn<&NSDictionary_getObjects_andKeys>},
    {"enumerateKeysAndObjectsWithOptions:usingBlock:", host_fn<&NSDictionary_enumerateKeysAndObjectsWithOptions>},
    {"descriptionInStringsFileFormat", host_fn<&NSDictionary_descriptionInStringsFileFormat>},
    {"fileCreationDate", host_fn<&NSDictionary_fileCreationDate>},
    {"fileOwnerAccountName", host_fn<&NSDictionary_fileOwnerAccountName>},
    {"fileGroupOwnerAccountName", host_fn<&NSDictionary_fileGroupOwnerAccountName>},
    {"fileOwnerAccountID", host_fn<&NSDictionary_file_number<kFileOwnerAccountID>>},
    {"fileGroupOwnerAccountID", host_fn<&NSDictionary_file_number<kFileGroupOwnerAccountID>>},
    {"fileHFSCreatorCode", host_fn<&NSDictionary_file_number<kFileHFSCreatorCode>>},
    {"fileHFSTypeCode", host_fn<&NSDictionary_file_number<kFileHFSTypeCode>>},
    {"filePosixPermissions", host_fn<&NSDictionary_file_number<kFilePosixPermissions>>},
    {"fileSystemFileNumber", host_fn<&NSDictionary_file_number<kFileSystemFileNumber>>},
    {"fileSystemNumber", host_fn<&NSDictionary_file_number<kFileSystemNumber>>},
    {"fileExtensionHidden", host_fn<&NSDictionary_file_flag<kFileExtensionHidden>>},
    {"fileIsAppendOnly", host_fn<&NSDictionary_file_flag<kFileAppendOnly>>},
    {"fileIsImmutable", host_fn<&NSDictionary_file_flag<kFileImmutable>>},
};
constexpr HostMethod kMutableDictionaryClassMethods[] = {
    {"dictionaryWithCapacity:", host_fn<&NSMutableDictionary_class_dictionaryWithCapacity>},
};
// Holds just what mutability adds. Reading, dealloc and the other initialisers come from
// NSDictionary, so those must work for both classes.
constexpr HostMethod kMutableDictionaryMethods[] = {
    {"initWithCapacity:", host_fn<&NSMutableDictionary_initWithCapacity>},
    {"setObject:forKey:", host_fn<&NSMutableDictionary_setObjectForKey>},
    {"setValue:forKey:", host_fn<&NSMutableDictionary_setValueForKey>},
    {"removeObjectForKey:", host_fn<&NSMutableDictionary_removeObjectForKey>},
    {"removeObjectsForKeys:", host_fn<&NSMutableDictionary_removeObjectsForKeys>},
    {"removeAllObjects", host_fn<&NSMutableDictionary_removeAllObjects>},
    {"addEntriesFromDictionary:", host_fn<&NSMutableDictionary_addEntriesFromDictionary>},
    {"setDictionary:", host_fn<&NSMutableDictionary_setDictionary>},
    {"setObject:forKeyedSubscript:", host_fn<&NSMutableDictionary_setObject_forKeyedSubscript>},
};

constexpr HostClassDescriptor kDictionaryClasses[] = {
    {"NSDictionary", kDictionaryClassMethods, kDictionaryMethods, "NSObject"},
    {"NSMutableDictionary", kMutableDictionaryClassMethods, kMutableDictionaryMethods, "NSDictionary"},
};

}  // namespace

GuestAddr ns_dictionary_new_with_pairs(Environment& env, GuestAddr cls, std::span<const NsPair> pairs) {
  // Storing an entry can run an app's copy, hash or isEqual:, which might change the storage
  // behind the span, so the loop walks a private copy.
  std::vector<NsPair> copy(pairs.begin(), pairs.end());
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_nsdictionary(objc_runtime(env), obj, NsDictionaryState{});
  // With equal keys among the pairs, the later value wins and stays at the position of the first.
  // The new object is returned owned, not autoreleased.
  for (auto [k, v] : copy) ns_dictionary_set(env, obj, k, v);
  return obj;
}

GuestAddr ns_dictionary_from_pairs(Environment& env, std::span<const NsPair> pairs) {
  return ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs);
}

GuestAddr ns_dictionary_get(Environment& env, GuestAddr dict, GuestAddr key) {
  if (!dict || !key) return 0;
  // An app subclass with its own objectForKey:, or an object with no host state, is asked by
  // message. Other dictionaries are searched directly, which saves a send.
  if (!state_of(env, dict) || objc_app_class_overrides(env, dict, {"objectForKey:"}))
    return objc_send_message(env, dict, objc_intern_selector(env, "objectForKey:"), {key}).first;
  std::optional<uint32_t> pos = index_of(env, dict, key);
  NsDictionaryState* s = state_of(env, dict);
  return pos && s && *pos < s->values.size() ? s->values[*pos] : 0;
}

void ns_dictionary_set(Environment& env, GuestAddr dict, GuestAddr key, GuestAddr value) {
  // The dictionary keeps a copy of the key, so an app that later changes a mutable string it used
  // as key does not alter the stored one. The copy comes owned, and that reference passes to the
  // dictionary if the key is new.
  GuestAddr copy = key ? send0(env, key, "copy") : 0;
  // Retained before any old value is released, so storing the value already held under the key
  // cannot free it.
  objc_retain(env, value);
  // The hash is taken from the copy, the object that will be filed, and before the state is
  // fetched, because it may run app code.
  uint32_t hash = ns_object_hash(env, copy);
  bool fixed = ns_object_hash_is_fixed(env, copy);
  ensure_state(env, dict);
  std::optional<uint32_t> pos = index_of_hashed(env, dict, copy, hash);
  // Fetched again because the comparisons in the search may have run app code that changed or
  // replaced the state.
  NsDictionaryState& s = ensure_state(env, dict);
  if (pos && *pos < s.values.size()) {
    // An equal key keeps its stored object and position, and just the value is swapped. Setting k
    // to v1 and then an equal key to v2 leaves one entry, k with v2; v1 and the second key copy
    // are released.
    GuestAddr old = std::exchange(s.values[*pos], value);
    s.mutations++;
    // The releases come last, when the entry is complete and s is no longer used, since a dealloc
    // may come back to this dictionary.
    objc_release(env, old);
    objc_release(env, copy);
    return;
  }
  ns_check_hashed_size(env, s.keys.size() + uint64_t(1), "NSMutableDictionary");
  // The two lists and the index grow together, so one position means the same entry in all three.
  // The references taken above now belong to the dictionary.
  s.keys.push_back(copy);
  s.values.push_back(value);
  s.index.append(hash);
  // Counts the keys whose hash may change over time. While it is above zero, ns_dictionary_remove
  // asks such keys for their hashes again.
  if (!fixed) s.changeable_hashes++;
  s.mutations++;
}

void ns_dictionary_remove(Environment& env, GuestAddr dict, GuestAddr key) {
  std::optional<uint32_t> pos = index_of(env, dict, key);
  NsDictionaryState* s = state_of(env, dict);
  // A missing key is no error. The position is checked again because the search may have run app
  // code that shortened the lists.
  if (!pos || !s || *pos >= s->keys.size()) return;
  GuestAddr old_key = s->keys[*pos];
  GuestAddr old_value = s->values[*pos];
  // Later entries move down by one, so the same position must leave both lists and the index:
  // removing position 1 of a, b, c puts c at 1 in each.
  s->keys.erase(s->keys.begin() + *pos);
  s->values.erase(s->values.begin() + *pos);
  s->index.erase(*pos);
  s->mutations++;
  if (!ns_object_hash_is_fixed(env, old_key) && s->changeable_hashes) s->changeable_hashes--;
  if (s->changeable_hashes) {
    // Keys of other classes are asked for their hash again, in order, and filed under it.
    std::vector<GuestAddr> keys = s->keys;
    std::vector<uint32_t> hashes(keys.size());
    // Starts from the hashes already filed, so keys with a fixed hash keep theirs and just the
    // others are asked.
    for (size_t i = 0; i < keys.size(); i++) hashes[i] = s->index.hash_at(uint32_t(i));
    for (size_t i = 0; i < keys.size(); i++)
      if (!ns_object_hash_is_fixed(env, keys[i])) hashes[i] = ns_object_hash(env, keys[i]);
    NsDictionaryState* now = state_of(env, dict);
    // Asking for hashes may have run app code that altered the entries. The new hashes are filed
    // only if the keys are still the same in the same order, as otherwise they would belong to
    // other positions.
    if (now && now->keys == keys) now->index.refile(std::move(hashes));
  }
  // Released at the very end, because a dealloc may change this dictionary and s would then no
  // longer be reliable.
  objc_release(env, old_key);
  objc_release(env, old_value);
}

// Returns key and value pairs. They are borrowed and not retained, so a caller that removes
// entries or frees the source must hold them first, as reset_with_pairs does. A nil dictionary
// gives no pairs.
std::vector<NsPair> ns_dictionary_keys(Environment& env, GuestAddr dict) {
  std::vector<NsPair> out;
  if (!dict) return out;
  NsDictionaryState* s = state_of(env, dict);
  bool own = own_entries(env, dict);
  // A plain dictionary is copied straight from the host state without sending a message, so no app
  // code runs while the lists are walked.
  if (s && !own) {
    out.reserve(s->keys.size());
    for (size_t i = 0; i < s->keys.size(); i++) out.emplace_back(s->keys[i], s->values[i]);
    return out;
  }
  std::vector<GuestAddr> keys;
  if (own) {
    // The subclass's count first, as the phone sizes the copy by it: a count no dictionary could
    // have stops the app before the enumeration; each key is counted again as it comes.
    ns_check_hashed_size(env, send0(env, dict, "count"), "NSDictionary");
    GuestAddr keys_in = send0(env, dict, "keyEnumerator");
    GuestAddr next = objc_intern_selector(env, "nextObject");
    // The enumeration ends at the first nil the app's enumerator returns.
    while (GuestAddr k = objc_send_message(env, keys_in, next).first) {
      ns_check_hashed_size(env, keys.size() + uint64_t(1), "NSDictionary");
      keys.push_back(k);
    }
  } else {
    // An object with no host state that does not override keyEnumerator is asked for allKeys
    // instead.
    keys = ns_array_to_vec(env, send0(env, dict, "allKeys"));
  }
  GuestAddr sel = objc_intern_selector(env, "objectForKey:");
  // The values are fetched once the key list is complete, so an objectForKey: that changes the
  // subclass's storage cannot disturb the enumerator. A key it has no answer for gives a pair with
  // value 0.
  for (GuestAddr k : keys) out.emplace_back(k, objc_send_message(env, dict, sel, {k}).first);
  return out;
}

std::span<const HostClassDescriptor> foundation_dictionary_classes() { return kDictionaryClasses; }

}  // namespace vh
