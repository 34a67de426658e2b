/*
 * Sorts guest arrays and dictionary keys with one host routine, ns_stable_insertion_sort. The
 * array methods wrap their way of ordering (a guest function, a selector, a descriptor list or a
 * block) in an NsCompare closure and pass it to sorted_array for a new array or to sort_in_place
 * for the receiver, while the dictionary methods sort a vector of keys by their values.
 * Comparators may run guest code, so sorting works on host copies of the ids and state is looked
 * up again afterwards. NSSortDescriptor keeps its fields in host state, which
 * ns_sort_descriptors_compare reads to order two objects.
 */
#include "runtime/foundation/sort.h"

#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/collections_state.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The low 32 bits of the block's result are read as signed, so 0xFFFFFFFF becomes -1, the
// ascending answer. Only the sign and zero matter to the callers.
int32_t call_block(Environment& env, GuestAddr block, GuestAddr x, GuestAddr y) {
  return int32_t(uint32_t(ns_call_block(env, block, {x, y})));
}
// The selector sent to x with y; a nil x answers 0 without a send. A host IMP (NSString's and
// NSNumber's compare:) runs in place without the CPU.
int32_t send_compare(Environment& env, GuestAddr x, GuestAddr selector, GuestAddr y) {
  return int32_t(objc_send_message(env, x, selector, {y}).first);
}

// The context goes to the guest function as its third argument on every comparison. Both addresses
// are captured by value, while env is captured by reference and has to outlive the closure.
NsCompare function_compare(Environment& env, GuestAddr function, GuestAddr context) {
  return [&env, function, context](GuestAddr x, GuestAddr y) {
    return int32_t(uint32_t(objc_call_guest(env, function, {x, y, context})));
  };
}
NsCompare selector_compare(Environment& env, GuestAddr selector) {
  return [&env, selector](GuestAddr x, GuestAddr y) { return send_compare(env, x, selector, y); };
}
// The descriptor list is read once, when the closure is made, so a comparison that changes the
// descriptors array does not alter the order halfway through a sort.
NsCompare descriptors_compare(Environment& env, GuestAddr descriptors) {
  return [&env, list = ns_array_to_vec(env, descriptors)](GuestAddr x, GuestAddr y) {
    return ns_sort_descriptors_compare(env, list, x, y);
  };
}
NsCompare block_compare(Environment& env, GuestAddr block) {
  return [&env, block](GuestAddr x, GuestAddr y) { return call_block(env, block, x, y); };
}

// The receiver is only read: its ids are copied, the copy is sorted, and a new autoreleased
// NSArray is made from it. The result is a plain NSArray whatever the receiver's class.
GuestAddr sorted_array(Environment& env, GuestAddr self, const NsCompare& compare) {
  std::vector<GuestAddr> ids = ns_array_to_vec(env, self);
  ns_stable_insertion_sort(ids, compare);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}

// Sorts a copy and writes it back with one mutation. When the comparator changed or replaced the
// array meanwhile (its mutation count moved, or its state is not the one the sort began with,
// which its serial number tells even at a reused address), the array keeps what the comparator
// left and the sorted copy is dropped: no retain goes unbalanced and no freed id is written back.
void sort_in_place(Environment& env, GuestAddr self, const NsCompare& compare) {
  ObjcRuntime& rt = objc_runtime(env);
  NsArrayState* s = objc_host_object_get_nsarray(rt, self);
  uint64_t serial = 0;
  uint32_t mutations = 0;
  if (s) {
    // A serial of 0 marks a state that has no number yet; its first in-place sort takes one from
    // the environment's counter. The local serial stays 0 when the receiver has no state, which is
    // how the code after the sort tells the two cases apart.
    if (!s->serial) s->serial = env_collections(env).next_state_serial++;
    serial = s->serial;
    mutations = s->mutations;
  }
  std::vector<GuestAddr> ids = ns_array_to_vec(env, self);
  ns_stable_insertion_sort(ids, compare);
  // Looked up again because the comparator may have run guest code that replaced or removed the
  // state, leaving the earlier pointer dangling.
  s = objc_host_object_get_nsarray(rt, self);
  // There are three outcomes. A state present at the start is written only if it is still the same
  // one and unchanged. A receiver without state then and now gets a new one. A receiver that
  // gained a state during the sort keeps it as it is.
  if (serial) {
    if (!s || s->serial != serial || s->mutations != mutations) return;
  } else if (!s) {
    // Elements read through messages: the new state holds its own retains.
    for (GuestAddr o : ids) objc_retain(env, o);
    // The retains above are made before the state exists, so it never lists an element it does not
    // own.
    s = &objc_host_object_insert_nsarray(rt, self, NsArrayState{});
  } else {
    return;
  }
  // With an existing state this is a reordering of the items it already holds, so no retain or
  // release is due.
  s->items = std::move(ids);
  // Moving the counter also covers nesting: if a comparator sorts this same array, the outer sort
  // sees the count changed and drops its own copy.
  s->mutations++;
}

// ---- NSArray and NSMutableArray ----

GuestAddr NSArray_sortedArrayUsingFunction(Environment& env, GuestAddr self, GuestAddr, GuestAddr fn, GuestAddr ctx) {
  return sorted_array(env, self, function_compare(env, fn, ctx));
}
GuestAddr NSArray_sortedArrayUsingSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr selector) {
  return sorted_array(env, self, selector_compare(env, selector));
}
GuestAddr NSArray_sortedArrayUsingDescriptors(Environment& env, GuestAddr self, GuestAddr, GuestAddr descriptors) {
  return sorted_array(env, self, descriptors_compare(env, descriptors));
}
GuestAddr NSArray_sortedArrayUsingComparator(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_check_block(env, block, "-[NSArray sortedArrayUsingComparator:]");
  return sorted_array(env, self, block_compare(env, block));
}
void NSMutableArray_sortUsingFunction(Environment& env, GuestAddr self, GuestAddr, GuestAddr fn, GuestAddr ctx) {
  // Without a block there is nothing to check first, so this variant and the selector and
  // descriptor ones go straight to the sort.
  sort_in_place(env, self, function_compare(env, fn, ctx));
}
void NSMutableArray_sortUsingSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr selector) {
  sort_in_place(env, self, selector_compare(env, selector));
}
void NSMutableArray_sortUsingDescriptors(Environment& env, GuestAddr self, GuestAddr, GuestAddr descriptors) {
  sort_in_place(env, self, descriptors_compare(env, descriptors));
}
void NSMutableArray_sortUsingComparator(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_check_block(env, block, "-[NSMutableArray sortUsingComparator:]");
  sort_in_place(env, self, block_compare(env, block));
}

// Every sort here is stable and runs on the calling thread, so the options (NSSortStable,
// NSSortConcurrent) change nothing; a hint only speeds the phone's sort of a nearly sorted array.
GuestAddr NSArray_sortedArrayWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t, GuestAddr block) {
  ns_check_block(env, block, "-[NSArray sortedArrayWithOptions:usingComparator:]");
  return sorted_array(env, self, block_compare(env, block));
}
void NSMutableArray_sortWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t, GuestAddr block) {
  ns_check_block(env, block, "-[NSMutableArray sortWithOptions:usingComparator:]");
  sort_in_place(env, self, block_compare(env, block));
}
GuestAddr NSArray_sortedArrayUsingFunction_hint(Environment& env, GuestAddr self, GuestAddr, GuestAddr fn, GuestAddr ctx,
                                                GuestAddr) {
  return sorted_array(env, self, function_compare(env, fn, ctx));
}
// The hint is opaque to the app: a data object of one word per member (their count), which
// sortedArrayUsingFunction:context:hint: accepts and need not read.
GuestAddr NSArray_sortedArrayHint(Environment& env, GuestAddr self, GuestAddr) {
  const uint32_t n = uint32_t(ns_array_to_vec(env, self).size());
  // The count is written low byte first, as the guest reads a word: 300 (0x12C) becomes 2C 01 00
  // 00.
  const uint8_t word[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), word));
}

// ---- NSDictionary ----

GuestAddr keys_array(Environment& env, std::span<const GuestAddr> keys) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), keys));
}
GuestAddr NSDictionary_keysSortedByValueUsingSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr selector) {
  std::vector<NsPair> entries = ns_dictionary_keys(env, self);
  // Keys and values are read together once, so the comparisons find each value in this map and
  // need not message the dictionary. The separate vector is what gets sorted, because the map has
  // no order of its own.
  std::unordered_map<GuestAddr, GuestAddr> values;
  std::vector<GuestAddr> keys;
  for (auto [k, v] : entries) {
    values.emplace(k, v);
    keys.push_back(k);
  }
  ns_sort_keys_by_value_with_selector(env, values, selector, keys);
  return keys_array(env, keys);
}
GuestAddr NSDictionary_keysSortedByValueUsingComparator(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_check_block(env, block, "-[NSDictionary keysSortedByValueUsingComparator:]");
  std::vector<GuestAddr> keys;
  // Only the keys are kept here; the block variant asks the dictionary for the values again at
  // each comparison.
  for (auto [k, v] : ns_dictionary_keys(env, self)) keys.push_back(k);
  ns_sort_keys_by_value_with_block(env, self, block, keys);
  return keys_array(env, keys);
}

// ---- NSSortDescriptor ----

// A second initialiser call lets go of the key the first one retained.
GuestAddr enter_descriptor(Environment& env, GuestAddr obj, GuestAddr key, uint32_t ascending, GuestAddr selector,
                           GuestAddr comparator = 0) {
  // The new key and comparator are taken before the old ones are let go. If a second initialiser
  // call passes the same key, releasing first could free it while it is still needed.
  objc_retain(env, key);
  // Copying gives the descriptor its own reference and moves a stack block to the heap, since the
  // block must outlive the frame that created it.
  comparator = objc_block_copy(env, comparator);
  NsSortDescriptorState* old = objc_host_object_get_nssortdescriptor(objc_runtime(env), obj);
  // The old fields are read out before the insert below, which overwrites the state they come
  // from.
  GuestAddr old_key = old ? old->key : 0, old_comparator = old ? old->comparator : 0;
  objc_host_object_insert_nssortdescriptor(objc_runtime(env), obj,
                                           NsSortDescriptorState{key, selector, ascending != 0, comparator});
  // Releases come last, when the new state is already in place, so guest code run by a dealloc
  // finds a complete descriptor.
  objc_release(env, old_key);
  objc_block_release(env, old_comparator);
  return obj;
}
// The default comparison for descriptors made without a selector or comparator, and for decoded
// ones that carry no selector name.
GuestAddr compare_selector(Environment& env) { return objc_intern_selector(env, "compare:"); }

GuestAddr NSSortDescriptor_class_withKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key, uint32_t asc) {
  // The instance is allocated in the class derived from the receiver, not in a fixed
  // NSSortDescriptor. The class methods differ from the initialisers just in this allocation and
  // the autorelease.
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  return objc_autorelease(env, enter_descriptor(env, obj, key, asc, compare_selector(env)));
}
GuestAddr NSSortDescriptor_class_withKeySelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr key,
                                                 uint32_t asc, GuestAddr selector) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  return objc_autorelease(env, enter_descriptor(env, obj, key, asc, selector));
}
GuestAddr NSSortDescriptor_initWithKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key, uint32_t asc) {
  return enter_descriptor(env, self, key, asc, compare_selector(env));
}
GuestAddr NSSortDescriptor_initWithKeySelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr key,
                                               uint32_t asc, GuestAddr selector) {
  return enter_descriptor(env, self, key, asc, selector);
}
GuestAddr NSSortDescriptor_class_withKeyComparator(Environment& env, GuestAddr self, GuestAddr, GuestAddr key,
                                                   uint32_t asc, GuestAddr comparator) {
  ns_check_block(env, comparator, "+[NSSortDescriptor sortDescriptorWithKey:ascending:comparator:]");
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  // The selector is 0 because a comparator takes its place: ns_sort_descriptors_compare tests the
  // comparator first. The ascending flag still applies to the block's answer.
  return objc_autorelease(env, enter_descriptor(env, obj, key, asc, 0, comparator));
}
GuestAddr NSSortDescriptor_initWithKeyComparator(Environment& env, GuestAddr self, GuestAddr, GuestAddr key,
                                                 uint32_t asc, GuestAddr comparator) {
  ns_check_block(env, comparator, "-[NSSortDescriptor initWithKey:ascending:comparator:]");
  return enter_descriptor(env, self, key, asc, 0, comparator);
}
GuestAddr NSSortDescriptor_comparator(Environment& env, GuestAddr self, GuestAddr) {
  NsSortDescriptorState* s = objc_host_object_get_nssortdescriptor(objc_runtime(env), self);
  return s ? s->comparator : 0;
}
int32_t NSSortDescriptor_compareObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr a, GuestAddr b) {
  // Wrapping the receiver in a list of one reuses the key lookup, nil ordering and direction
  // handling of the array sorts, so both give the same answer for a pair.
  const GuestAddr one[1] = {self};
  return ns_sort_descriptors_compare(env, one, a, b);
}
// The same key and comparison in the other order: a new descriptor of the receiver's class.
GuestAddr NSSortDescriptor_reversedSortDescriptor(Environment& env, GuestAddr self, GuestAddr) {
  NsSortDescriptorState* s = objc_host_object_get_nssortdescriptor(objc_runtime(env), self);
  if (!s) return 0;
  // A copy is taken because entering the new descriptor's state may move the stored ones and leave
  // s dangling.
  NsSortDescriptorState d = *s;
  // The first word of an object is its class pointer.
  GuestAddr obj = objc_alloc_instance(env, env_memory(env).read_u32(self));
  // Going through enter_descriptor gives the new object its own references to the key and
  // comparator, so either descriptor can be freed first.
  return objc_autorelease(env, enter_descriptor(env, obj, d.key, !d.ascending, d.selector, d.comparator));
}
GuestAddr NSSortDescriptor_key(Environment& env, GuestAddr self, GuestAddr) {
  NsSortDescriptorState* s = objc_host_object_get_nssortdescriptor(objc_runtime(env), self);
  return s ? s->key : 0;
}
bool NSSortDescriptor_ascending(Environment& env, GuestAddr self, GuestAddr) {
  NsSortDescriptorState* s = objc_host_object_get_nssortdescriptor(objc_runtime(env), self);
  return s && s->ascending;
}
GuestAddr NSSortDescriptor_selector(Environment& env, GuestAddr self, GuestAddr) {
  NsSortDescriptorState* s = objc_host_object_get_nssortdescriptor(objc_runtime(env), self);
  return s ? s->selector : 0;
}
// A descriptor never changes: its copy is itself.
GuestAddr NSSortDescriptor_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // The caller of a copy owns the result, and this retain supplies that reference.
  return objc_retain(env, self);
}

// Keyed coding: the key path, the order and the comparison's selector by name.
void NSSortDescriptor_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsSortDescriptorState* s = objc_host_object_get_nssortdescriptor(objc_runtime(env), self);
  // Works on a copy because the coder messages below may run guest code. A receiver without state
  // encodes the default values.
  NsSortDescriptorState d = s ? *s : NsSortDescriptorState{};
  objc_send_named(env, coder, "encodeObject:forKey:", {d.key, ns_string_intern(env, "Key")});
  objc_send_named(env, coder, "encodeBool:forKey:", {uint32_t(d.ascending), ns_string_intern(env, "Ascending")});
  // The selector is stored as text because its address means nothing outside this run. A
  // descriptor without a selector encodes nil as the name.
  GuestAddr name = d.selector ? ns_string_new_autoreleased(env, objc_selector_name(env, d.selector)) : 0;
  objc_send_named(env, coder, "encodeObject:forKey:", {name, ns_string_intern(env, "Selector")});
}
GuestAddr NSSortDescriptor_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr key = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "Key")});
  // A BOOL is one byte, so the upper bits of the returned word are dropped before the value is
  // tested against zero.
  uint32_t ascending = objc_send_named(env, coder, "decodeBoolForKey:", {ns_string_intern(env, "Ascending")}) & 0xFF;
  GuestAddr name = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "Selector")});
  // The name is interned again to get this run's address for the selector; an archive without a
  // name falls back to compare:.
  GuestAddr selector = name ? objc_intern_selector(env, ns_string_to_utf8(env, name)) : compare_selector(env);
  // The decoded key is not owned here; enter_descriptor takes the retain that dealloc later gives
  // back.
  return enter_descriptor(env, self, key, ascending, selector);
}

void NSSortDescriptor_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  NsSortDescriptorState* s = objc_host_object_get_nssortdescriptor(objc_runtime(env), self);
  GuestAddr key = s ? s->key : 0, comparator = s ? s->comparator : 0;
  // The fields are cleared before the releases, which may run guest code: anything reaching this
  // descriptor meanwhile reads nil and not a freed id. The object itself is freed last.
  if (s) s->key = s->comparator = 0;
  objc_release(env, key);
  objc_block_release(env, comparator);
  objc_free_object(env, self);
}

// The options are dropped, since the sort underneath is stable and runs on the calling thread in
// any case; the block check happens in the method called here.
GuestAddr NSDictionary_keysSortedByValueWithOptions(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t,
                                                    GuestAddr block) {
  return NSDictionary_keysSortedByValueUsingComparator(env, self, cmd, block);
}

// In these tables the parameters after self and the selector follow the colons of the name:
// sortedArrayUsingFunction:context:hint: takes three, sortedArrayHint none. A new entry has to
// keep the two in step.
constexpr HostMethod kArrayMethods[] = {
    {"sortedArrayUsingFunction:context:", host_fn<&NSArray_sortedArrayUsingFunction>},
    {"sortedArrayUsingSelector:", host_fn<&NSArray_sortedArrayUsingSelector>},
    {"sortedArrayUsingDescriptors:", host_fn<&NSArray_sortedArrayUsingDescriptors>},
    {"sortedArrayUsingComparator:", host_fn<&NSArray_sortedArrayUsingComparator>},
    {"sortedArrayWithOptions:usingComparator:", host_fn<&NSArray_sortedArrayWithOptions>},
    {"sortedArrayUsingFunction:context:hint:", host_fn<&NSArray_sortedArrayUsingFunction_hint>},
    {"sortedArrayHint", host_fn<&NSArray_sortedArrayHint>},
};
// Only the sorts that change the receiver are listed here; the ones returning a new array come to
// NSMutableArray through its superclass NSArray.
constexpr HostMethod kMutableArrayMethods[] = {
    {"sortUsingFunction:context:", host_fn<&NSMutableArray_sortUsingFunction>},
    {"sortUsingSelector:", host_fn<&NSMutableArray_sortUsingSelector>},
    {"sortUsingDescriptors:", host_fn<&NSMutableArray_sortUsingDescriptors>},
    {"sortUsingComparator:", host_fn<&NSMutableArray_sortUsingComparator>},
    {"sortWithOptions:usingComparator:", host_fn<&NSMutableArray_sortWithOptions>},
};
constexpr HostMethod kDictionaryMethods[] = {
    {"keysSortedByValueUsingSelector:", host_fn<&NSDictionary_keysSortedByValueUsingSelector>},
    {"keysSortedByValueUsingComparator:", host_fn<&NSDictionary_keysSortedByValueUsingComparator>},
    {"keysSortedByValueWithOptions:usingComparator:", host_fn<&NSDictionary_keysSortedByValueWithOptions>},
};
constexpr HostCategoryDescriptor kSortCategories[] = {
    {"NSArray", {}, kArrayMethods},
    {"NSMutableArray", {}, kMutableArrayMethods},
    {"NSDictionary", {}, kDictionaryMethods},
};

constexpr HostMethod kDescriptorClassMethods[] = {
    {"sortDescriptorWithKey:ascending:", host_fn<&NSSortDescriptor_class_withKey>},
    {"sortDescriptorWithKey:ascending:selector:", host_fn<&NSSortDescriptor_class_withKeySelector>},
    {"sortDescriptorWithKey:ascending:comparator:", host_fn<&NSSortDescriptor_class_withKeyComparator>},
};
// The three entries marked leaf just read a field of the host state: they send no message and run
// no guest code.
constexpr HostMethod kDescriptorMethods[] = {
    {"initWithKey:ascending:", host_fn<&NSSortDescriptor_initWithKey>},
    {"initWithKey:ascending:selector:", host_fn<&NSSortDescriptor_initWithKeySelector>},
    {"initWithKey:ascending:comparator:", host_fn<&NSSortDescriptor_initWithKeyComparator>},
    {"comparator", host_fn<&NSSortDescriptor_comparator>},
    {"compareObject:toObject:", host_fn<&NSSortDescriptor_compareObject>},
    {"reversedSortDescriptor", host_fn<&NSSortDescriptor_reversedSortDescriptor>},
    {"key", host_fn<&NSSortDescriptor_key>, HostCallKind::leaf},
    {"ascending", host_fn<&NSSortDescriptor_ascending>, HostCallKind::leaf},
    {"selector", host_fn<&NSSortDescriptor_selector>, HostCallKind::leaf},
    {"copyWithZone:", host_fn<&NSSortDescriptor_copyWithZone>},
    {"encodeWithCoder:", host_fn<&NSSortDescriptor_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSSortDescriptor_initWithCoder>},
    {"dealloc", host_fn<&NSSortDescriptor_dealloc>},
};
constexpr HostClassDescriptor kSortClasses[] = {
    {"NSSortDescriptor", kDescriptorClassMethods, kDescriptorMethods, "NSObject"},
};

}  // namespace

void ns_sort_keys_by_value_with_block(Environment& env, GuestAddr dictionary, GuestAddr block,
                                      std::vector<GuestAddr>& keys) {
  GuestAddr object_for_key = objc_intern_selector(env, "objectForKey:");
  // Every comparison sends objectForKey: twice and then calls the block, so a dictionary class
  // with its own objectForKey: is honoured. The keys vector is reordered in place and the
  // dictionary is not written.
  ns_stable_insertion_sort(keys, [&](GuestAddr x, GuestAddr y) {
    GuestAddr vx = objc_send_message(env, dictionary, object_for_key, {x}).first;
    GuestAddr vy = objc_send_message(env, dictionary, object_for_key, {y}).first;
    return call_block(env, block, vx, vy);
  });
}

void ns_sort_keys_by_value_with_selector(Environment& env, const std::unordered_map<GuestAddr, GuestAddr>& values,
                                         GuestAddr selector, std::vector<GuestAddr>& keys) {
  auto value = [&](GuestAddr k) {
    auto it = values.find(k);
    // A key missing from the map yields nil, and send_compare answers 0 for a nil left side, so
    // such a key counts as equal to whatever it is compared with.
    return it == values.end() ? 0 : it->second;
  };
  ns_stable_insertion_sort(keys, [&](GuestAddr x, GuestAddr y) { return send_compare(env, value(x), selector, value(y)); });
}

// Descriptors are tried in order and the first nonzero answer decides. With descriptors for name
// and then age, two objects with equal names are ordered by age.
int32_t ns_sort_descriptors_compare(Environment& env, std::span<const GuestAddr> descriptors, GuestAddr a, GuestAddr b) {
  GuestAddr value_for_key_path = objc_intern_selector(env, "valueForKeyPath:");
  for (GuestAddr d : descriptors) {
    NsSortDescriptorState* s = objc_host_object_get_nssortdescriptor(objc_runtime(env), d);
    // An entry without descriptor state is passed over and the next one decides.
    if (!s) continue;
    NsSortDescriptorState desc = *s;  // the messages below may run guest code
    GuestAddr va = a, vb = b;
    // Without a key the two objects are compared directly.
    if (desc.key) {
      va = objc_send_message(env, a, value_for_key_path, {desc.key}).first;
      vb = objc_send_message(env, b, value_for_key_path, {desc.key}).first;
    }
    // Nil comes before any value in ascending order and after it in descending order. With a value
    // in a and nil in b, the answer is 1 ascending and -1 descending. Neither the comparator nor
    // the selector is called with a nil from here on.
    if (va && !vb) return desc.ascending ? 1 : -1;
    if (!va && vb) return desc.ascending ? -1 : 1;
    if (!va && !vb) continue;
    int32_t r = desc.comparator ? call_block(env, desc.comparator, va, vb) : send_compare(env, va, desc.selector, vb);
    // Descending order flips the sign: -1 becomes 1. The subtraction is unsigned because negating
    // the smallest int32_t directly would be signed overflow.
    if (r != 0) return desc.ascending ? r : int32_t(0u - uint32_t(r));
  }
  // No descriptor told the objects apart, so they count as equal and the stable sort leaves them
  // in their earlier order.
  return 0;
}

// Both spans point at constant tables with static storage, so callers may keep them for the life
// of the program.
std::span<const HostClassDescriptor> foundation_sort_classes() { return kSortClasses; }
std::span<const HostCategoryDescriptor> foundation_sort_categories() { return kSortCategories; }

}  // namespace vh
