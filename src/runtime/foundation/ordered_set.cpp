#include "runtime/foundation/ordered_set.h"

#include <algorithm>
#include <optional>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/equality.h"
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

constexpr uint32_t kNotFound = 0x7FFFFFFF;

NsOrderedSetState* state_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsorderedset(objc_runtime(env), obj) : nullptr;
}
std::vector<GuestAddr> members_of(Environment& env, GuestAddr obj) {
  NsOrderedSetState* s = state_of(env, obj);
  return s ? s->members : std::vector<GuestAddr>{};
}
uint32_t count_of(Environment& env, GuestAddr obj) {
  NsOrderedSetState* s = state_of(env, obj);
  return s ? uint32_t(s->members.size()) : 0;
}

[[noreturn]] void raise_range(Environment& env, std::string_view selector, uint32_t index, uint32_t count) {
  objc_raise_exception(env, "NSRangeException",
                       "-[NSOrderedSet " + std::string(selector) + "]: index " + std::to_string(index) +
                           " beyond bounds [0 .. " + std::to_string(int64_t(count) - 1) + "]");
}

// A set that changed during a comparison (guest code) answers not found.
using Probe = NsHashProbe;
Probe find(Environment& env, GuestAddr self, GuestAddr obj) {
  return ns_hash_probe(env, self, obj, [](Environment& e, GuestAddr o) { return state_of(e, o); });
}
std::optional<uint32_t> index_of(Environment& env, GuestAddr self, GuestAddr obj) { return find(env, self, obj).pos; }

// The ids without nil and repeats become the receiver's members (retained), the old ones released.
GuestAddr replace_contents(Environment& env, GuestAddr self, std::span<const GuestAddr> ids) {
  NsOrderedSetState fresh;
  for (GuestAddr id : ids) {
    if (!id) continue;
    const uint32_t hash = ns_object_hash(env, id);
    bool repeat = false;
    for (uint32_t pos = fresh.index.first(hash); pos != NsHashIndex::kNone && !repeat; pos = fresh.index.next(pos))
      repeat = ns_object_is_equal(env, fresh.members[pos], id);
    if (repeat) continue;
    fresh.members.push_back(id);
    fresh.index.append(hash);
  }
  for (GuestAddr o : fresh.members) objc_retain(env, o);
  std::vector<GuestAddr> old = members_of(env, self);
  objc_host_object_insert_nsorderedset(objc_runtime(env), self, std::move(fresh));
  for (GuestAddr o : old) objc_release(env, o);
  return self;
}

void insert(Environment& env, GuestAddr self, GuestAddr obj, uint32_t index) {
  if (!obj)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSMutableOrderedSet insertObject:atIndex:]: object cannot be nil");
  uint32_t n = count_of(env, self);
  if (index > n) raise_range(env, "insertObject:atIndex:", index, n);
  Probe probe = find(env, self, obj);
  if (probe.pos) return;
  objc_retain(env, obj);
  NsOrderedSetState* s = state_of(env, self);
  if (!s) {  // an object without state changes nothing
    objc_release(env, obj);
    return;
  }
  const size_t at = std::min<size_t>(index, s->members.size());
  ns_check_hashed_size(env, s->members.size() + uint64_t(1), "NSMutableOrderedSet");
  s->members.insert(s->members.begin() + ptrdiff_t(at), obj);
  s->index.insert(uint32_t(at), probe.hash);
  s->mutations++;
}

void remove_at(Environment& env, GuestAddr self, uint32_t index) {
  NsOrderedSetState* s = state_of(env, self);
  uint32_t n = s ? uint32_t(s->members.size()) : 0;
  if (index >= n) raise_range(env, "removeObjectAtIndex:", index, n);
  GuestAddr old = s->members[index];
  s->members.erase(s->members.begin() + index);
  s->index.erase(index);
  s->mutations++;
  objc_release(env, old);
}

void replace_at(Environment& env, GuestAddr self, std::string_view selector, uint32_t index, GuestAddr obj) {
  uint32_t n = count_of(env, self);
  if (index >= n) raise_range(env, selector, index, n);
  Probe probe = find(env, self, obj);
  if (probe.pos && *probe.pos != index) return;
  objc_retain(env, obj);
  NsOrderedSetState* s = state_of(env, self);
  if (!s || index >= s->members.size()) {
    objc_release(env, obj);
    return;
  }
  GuestAddr old = s->members[index];
  s->members[index] = obj;
  s->index.rehash(index, probe.hash);
  s->mutations++;
  objc_release(env, old);
}

GuestAddr new_of_class(Environment& env, GuestAddr cls, std::span<const GuestAddr> ids) {
  return replace_contents(env, objc_alloc_instance(env, cls), ids);
}
GuestAddr new_autoreleased(Environment& env, GuestAddr receiver, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, new_of_class(env, ns_receiver_class(env, receiver), ids));
}
std::vector<GuestAddr> one(GuestAddr obj) { return obj ? std::vector<GuestAddr>{obj} : std::vector<GuestAddr>{}; }

// ---- class methods and initialisers ----

GuestAddr NSOrderedSet_class_orderedSet(Environment& env, GuestAddr self, GuestAddr) { return new_autoreleased(env, self, {}); }
GuestAddr NSMutableOrderedSet_class_orderedSetWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return new_autoreleased(env, self, {});
}
GuestAddr NSOrderedSet_class_withObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return new_autoreleased(env, self, one(obj));
}
GuestAddr NSOrderedSet_class_withArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  return new_autoreleased(env, self, ns_array_to_vec(env, array));
}
GuestAddr NSOrderedSet_class_withSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  return new_autoreleased(env, self, set ? ns_set_to_vec(env, set) : std::vector<GuestAddr>{});
}
GuestAddr NSOrderedSet_class_withOrderedSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return new_autoreleased(env, self, members_of(env, other));
}
GuestAddr NSOrderedSet_class_withObjects(Environment& env, GuestAddr self, GuestAddr, GuestAddr first, GuestVarArgs rest) {
  return new_autoreleased(env, self, ns_read_nil_terminated(first, rest));
}
GuestAddr NSOrderedSet_init(Environment& env, GuestAddr self, GuestAddr) { return replace_contents(env, self, {}); }
GuestAddr NSMutableOrderedSet_initWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return replace_contents(env, self, {});
}
GuestAddr NSOrderedSet_initWithObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return replace_contents(env, self, one(obj));
}
GuestAddr NSOrderedSet_initWithArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  return replace_contents(env, self, ns_array_to_vec(env, array));
}
GuestAddr NSOrderedSet_initWithSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  return replace_contents(env, self, set ? ns_set_to_vec(env, set) : std::vector<GuestAddr>{});
}
GuestAddr NSOrderedSet_initWithOrderedSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return replace_contents(env, self, members_of(env, other));
}
GuestAddr NSOrderedSet_initWithObjects(Environment& env, GuestAddr self, GuestAddr, GuestAddr first, GuestVarArgs rest) {
  return replace_contents(env, self, ns_read_nil_terminated(first, rest));
}

// ---- reading ----

uint32_t NSOrderedSet_count(Environment& env, GuestAddr self, GuestAddr) {
  NsOrderedSetState* s = state_of(env, self);
  return s ? uint32_t(s->members.size()) : 0;
}
GuestAddr NSOrderedSet_objectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  NsOrderedSetState* s = state_of(env, self);
  uint32_t n = s ? uint32_t(s->members.size()) : 0;
  if (index >= n) raise_range(env, "objectAtIndex:", index, n);
  return s->members[index];
}
uint32_t NSOrderedSet_indexOfObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return index_of(env, self, obj).value_or(kNotFound);
}
bool NSOrderedSet_containsObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return index_of(env, self, obj).has_value();
}
GuestAddr NSOrderedSet_firstObject(Environment& env, GuestAddr self, GuestAddr) {
  NsOrderedSetState* s = state_of(env, self);
  return !s || s->members.empty() ? 0 : s->members.front();
}
GuestAddr NSOrderedSet_lastObject(Environment& env, GuestAddr self, GuestAddr) {
  NsOrderedSetState* s = state_of(env, self);
  return !s || s->members.empty() ? 0 : s->members.back();
}
GuestAddr NSOrderedSet_array(Environment& env, GuestAddr self, GuestAddr) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), members_of(env, self)));
}
GuestAddr NSOrderedSet_set(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> m = members_of(env, self);
  GuestAddr set = objc_alloc_instance(env, objc_class_by_name(env, "NSSet"));
  objc_host_object_insert_nsset(objc_runtime(env), set, NsSetState{});
  for (GuestAddr o : m) ns_set_add(env, set, o);
  return objc_autorelease(env, set);
}
GuestAddr NSOrderedSet_objectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes) {
  GuestAddr array = objc_send_message(env, self, objc_intern_selector(env, "array")).first;
  return objc_send_message(env, array, objc_intern_selector(env, "objectsAtIndexes:"), {indexes}).first;
}
GuestAddr NSOrderedSet_objectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  return ns_enumerator_new_autoreleased(env, members_of(env, self));
}
GuestAddr NSOrderedSet_reverseObjectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> m = members_of(env, self);
  std::reverse(m.begin(), m.end());
  return ns_enumerator_new_autoreleased(env, std::move(m));
}
GuestAddr NSOrderedSet_reversedOrderedSet(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> m = members_of(env, self);
  std::reverse(m.begin(), m.end());
  return objc_autorelease(env, new_of_class(env, objc_class_by_name(env, "NSOrderedSet"), m));
}
uint32_t NSOrderedSet_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state, GuestAddr buffer,
                                         uint32_t capacity) {
  NsOrderedSetState* s = state_of(env, self);
  if (!s) return ns_fast_enumeration_fill(env, 0, {}, 0, state, buffer, capacity);
  std::vector<GuestAddr> m = s->members;
  return ns_fast_enumeration_fill(env, self, m, s->mutations, state, buffer, capacity);
}
void NSOrderedSet_enumerateObjectsUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_check_block(env, block, "-[NSOrderedSet enumerateObjectsUsingBlock:]");
  std::vector<GuestAddr> m = members_of(env, self);
  ns_enumerate_with_block(env, block, "-[NSOrderedSet enumerateObjectsUsingBlock:]", m.size(),
                          [&](size_t i) { return std::pair<uint32_t, uint32_t>(m[i], uint32_t(i)); });
}
bool NSOrderedSet_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!state_of(env, other)) return false;
  std::vector<GuestAddr> a = members_of(env, self), b = members_of(env, other);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (!ns_object_is_equal(env, a[i], b[i])) return false;
  return true;
}
uint32_t NSOrderedSet_hash(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> m = members_of(env, self);
  uint32_t h = uint32_t(m.size());
  for (GuestAddr o : m) h = h * 31 + ns_object_hash(env, o);
  return h;
}
GuestAddr NSOrderedSet_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return new_of_class(env, objc_class_by_name(env, "NSOrderedSet"), members_of(env, self));
}
GuestAddr NSOrderedSet_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return new_of_class(env, objc_class_by_name(env, "NSMutableOrderedSet"), members_of(env, self));
}
GuestAddr NSOrderedSet_description(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr array =
      objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), members_of(env, self)));
  std::string text = ns_string_to_utf8(env, objc_send_message(env, array, objc_intern_selector(env, "description")).first);
  std::string_view t = text;
  while (!t.empty() && t.front() == '(') t.remove_prefix(1);
  while (!t.empty() && t.back() == ')') t.remove_suffix(1);
  return objc_autorelease(env, ns_string_from_utf8(env, "{(" + std::string(t) + ")}"));
}
void NSOrderedSet_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> m;
  if (NsOrderedSetState* s = state_of(env, self)) m = std::move(s->members);
  ns_fast_enumeration_forget(env, self);
  for (GuestAddr o : m) objc_release(env, o);
  objc_free_object(env, self);
}

// ---- mutation ----

void NSMutableOrderedSet_addObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  insert(env, self, obj, count_of(env, self));
}
void NSMutableOrderedSet_addObjectsFromArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  for (GuestAddr o : ns_array_to_vec(env, array)) insert(env, self, o, count_of(env, self));
}
void NSMutableOrderedSet_insertObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t i) {
  insert(env, self, obj, i);
}
void NSMutableOrderedSet_removeObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  if (std::optional<uint32_t> i = index_of(env, self, obj)) remove_at(env, self, *i);
}
void NSMutableOrderedSet_removeObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  remove_at(env, self, i);
}
void NSMutableOrderedSet_removeObjectsInArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  for (GuestAddr o : ns_array_to_vec(env, array))
    if (std::optional<uint32_t> i = index_of(env, self, o)) remove_at(env, self, *i);
}
void NSMutableOrderedSet_removeAllObjects(Environment& env, GuestAddr self, GuestAddr) {
  NsOrderedSetState* s = state_of(env, self);
  if (!s) return;
  std::vector<GuestAddr> old = std::move(s->members);
  s->members.clear();
  s->index.clear();
  s->mutations++;
  for (GuestAddr o : old) objc_release(env, o);
}
void NSMutableOrderedSet_replaceObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i, GuestAddr obj) {
  replace_at(env, self, "replaceObjectAtIndex:withObject:", i, obj);
}
void NSMutableOrderedSet_setObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t i) {
  uint32_t n = count_of(env, self);
  if (i == n) return insert(env, self, obj, i);
  if (i > n) raise_range(env, "setObject:atIndex:", i, n);
  replace_at(env, self, "setObject:atIndex:", i, obj);
}
void NSMutableOrderedSet_exchange(Environment& env, GuestAddr self, GuestAddr, uint32_t i, uint32_t j) {
  NsOrderedSetState* s = state_of(env, self);
  uint32_t n = s ? uint32_t(s->members.size()) : 0;
  if (i >= n || j >= n) raise_range(env, "exchangeObjectAtIndex:withObjectAtIndex:", std::max(i, j), n);
  std::swap(s->members[i], s->members[j]);
  const uint32_t hi = s->index.hash_at(i), hj = s->index.hash_at(j);
  s->index.rehash(i, hj);
  s->index.rehash(j, hi);
  s->mutations++;
}

GuestAddr NSOrderedSet_objectAtIndexedSubscript(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  return objc_send_named(env, self, "objectAtIndex:", {index});
}

constexpr HostMethod kOrderedSetClassMethods[] = {
    {"orderedSet", host_fn<&NSOrderedSet_class_orderedSet>},
    {"orderedSetWithObject:", host_fn<&NSOrderedSet_class_withObject>},
    {"orderedSetWithArray:", host_fn<&NSOrderedSet_class_withArray>},
    {"orderedSetWithSet:", host_fn<&NSOrderedSet_class_withSet>},
    {"orderedSetWithOrderedSet:", host_fn<&NSOrderedSet_class_withOrderedSet>},
    {"orderedSetWithObjects:", host_fn<&NSOrderedSet_class_withObjects>},
};
constexpr HostMethod kOrderedSetMethods[] = {
    {"init", host_fn<&NSOrderedSet_init>},
    {"initWithObject:", host_fn<&NSOrderedSet_initWithObject>},
    {"initWithArray:", host_fn<&NSOrderedSet_initWithArray>},
    {"initWithSet:", host_fn<&NSOrderedSet_initWithSet>},
    {"initWithOrderedSet:", host_fn<&NSOrderedSet_initWithOrderedSet>},
    {"initWithObjects:", host_fn<&NSOrderedSet_initWithObjects>},
    {"count", host_fn<&NSOrderedSet_count>, HostCallKind::leaf},
    {"objectAtIndex:", host_fn<&NSOrderedSet_objectAtIndex>},
    {"indexOfObject:", host_fn<&NSOrderedSet_indexOfObject>},
    {"containsObject:", host_fn<&NSOrderedSet_containsObject>},
    {"firstObject", host_fn<&NSOrderedSet_firstObject>, HostCallKind::leaf},
    {"lastObject", host_fn<&NSOrderedSet_lastObject>, HostCallKind::leaf},
    {"array", host_fn<&NSOrderedSet_array>},
    {"set", host_fn<&NSOrderedSet_set>},
    {"objectsAtIndexes:", host_fn<&NSOrderedSet_objectsAtIndexes>},
    {"objectEnumerator", host_fn<&NSOrderedSet_objectEnumerator>},
    {"reverseObjectEnumerator", host_fn<&NSOrderedSet_reverseObjectEnumerator>},
    {"reversedOrderedSet", host_fn<&NSOrderedSet_reversedOrderedSet>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&NSOrderedSet_countByEnumerating>},
    {"enumerateObjectsUsingBlock:", host_fn<&NSOrderedSet_enumerateObjectsUsingBlock>},
    {"isEqual:", host_fn<&NSOrderedSet_isEqual>},
    {"isEqualToOrderedSet:", host_fn<&NSOrderedSet_isEqual>},
    {"hash", host_fn<&NSOrderedSet_hash>},
    {"copyWithZone:", host_fn<&NSOrderedSet_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSOrderedSet_mutableCopyWithZone>},
    {"description", host_fn<&NSOrderedSet_description>},
    {"dealloc", host_fn<&NSOrderedSet_dealloc>},
    {"objectAtIndexedSubscript:", host_fn<&NSOrderedSet_objectAtIndexedSubscript>},
};
constexpr HostMethod kMutableClassMethods[] = {
    {"orderedSetWithCapacity:", host_fn<&NSMutableOrderedSet_class_orderedSetWithCapacity>},
};
constexpr HostMethod kOrderedSetMutableMethods[] = {
    {"initWithCapacity:", host_fn<&NSMutableOrderedSet_initWithCapacity>},
    {"addObject:", host_fn<&NSMutableOrderedSet_addObject>},
    {"addObjectsFromArray:", host_fn<&NSMutableOrderedSet_addObjectsFromArray>},
    {"insertObject:atIndex:", host_fn<&NSMutableOrderedSet_insertObjectAtIndex>},
    {"removeObject:", host_fn<&NSMutableOrderedSet_removeObject>},
    {"removeObjectAtIndex:", host_fn<&NSMutableOrderedSet_removeObjectAtIndex>},
    {"removeObjectsInArray:", host_fn<&NSMutableOrderedSet_removeObjectsInArray>},
    {"removeAllObjects", host_fn<&NSMutableOrderedSet_removeAllObjects>},
    {"replaceObjectAtIndex:withObject:", host_fn<&NSMutableOrderedSet_replaceObjectAtIndex>},
    {"setObject:atIndex:", host_fn<&NSMutableOrderedSet_setObjectAtIndex>},
    {"exchangeObjectAtIndex:withObjectAtIndex:", host_fn<&NSMutableOrderedSet_exchange>},
};
constexpr HostClassDescriptor kOrderedSetClasses[] = {
    {"NSOrderedSet", kOrderedSetClassMethods, kOrderedSetMethods, "NSObject"},
    {"NSMutableOrderedSet", kMutableClassMethods, kOrderedSetMutableMethods, "NSOrderedSet"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_ordered_set_classes() { return kOrderedSetClasses; }

}  // namespace vh
