/*
 * Keeps a list of ids and a cursor as host state beside each NSEnumerator object, and serves the
 * enumerator's methods from that pair. Creation retains the ids and dealloc releases them, so an
 * item stays alive even after it has been handed out. nextObject and allObjects move the same
 * cursor, so what one consumes the other no longer returns.
 */
#include "runtime/foundation/enumeration.h"

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

NsEnumeratorState* enumerator_state_of(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nsenumerator(objc_runtime(env), obj);
}

GuestAddr NSEnumerator_nextObject(Environment& env, GuestAddr self, GuestAddr) {
  NsEnumeratorState* s = enumerator_state_of(env, self);
  // The cursor stops at the item count, so an exhausted enumerator keeps answering nil.
  if (!s || s->cursor >= s->items.size()) return 0;
  return s->items[s->cursor++];
}

GuestAddr NSEnumerator_allObjects(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> rest;
  if (NsEnumeratorState* s = enumerator_state_of(env, self)) {
    // With five items and a cursor of 2, this copies items 2 to 4; an exhausted enumerator gives
    // an empty array.
    rest.assign(s->items.begin() + s->cursor, s->items.end());
    s->cursor = uint32_t(s->items.size());
  }
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), rest));
}

uint32_t NSEnumerator_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state,
                                         GuestAddr buffer, uint32_t capacity) {
  std::span<const GuestAddr> rest;
  // Only reads the cursor: items already taken by nextObject are left out, and the cursor stays
  // put.
  if (NsEnumeratorState* s = enumerator_state_of(env, self))
    rest = std::span<const GuestAddr>(s->items).subspan(s->cursor);
  return ns_fast_enumeration_fill(env, 0, rest, 0, state, buffer, capacity);
}

void NSEnumerator_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> items;
  // Moved into a local so that the loop doesn't rely on the stored state while releases run other
  // deallocs.
  if (NsEnumeratorState* s = enumerator_state_of(env, self)) items = std::move(s->items);
  for (GuestAddr o : items) objc_release(env, o);
  objc_free_object(env, self);
}

constexpr HostMethod kEnumeratorMethods[] = {
    {"nextObject", host_fn<&NSEnumerator_nextObject>, HostCallKind::leaf},
    {"allObjects", host_fn<&NSEnumerator_allObjects>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&NSEnumerator_countByEnumerating>, HostCallKind::leaf},
    {"dealloc", host_fn<&NSEnumerator_dealloc>},
};

constexpr HostClassDescriptor kEnumerationClasses[] = {
    {"NSEnumerator", {}, kEnumeratorMethods, "NSObject"},
};

}  // namespace

GuestAddr ns_enumerator_new_autoreleased(Environment& env, std::vector<GuestAddr> ids) {
  // Must precede the move below, which empties ids.
  for (GuestAddr o : ids) objc_retain(env, o);
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSEnumerator"));
  objc_host_object_insert_nsenumerator(objc_runtime(env), obj, NsEnumeratorState{std::move(ids), 0});
  return objc_autorelease(env, obj);
}

std::span<const HostClassDescriptor> foundation_enumerator_classes() { return kEnumerationClasses; }

}  // namespace vh
