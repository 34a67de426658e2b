/*
 * Implements the guest's NSCache methods on host state attached to each object. A guest dictionary
 * holds the pairs, while a separate list of key copies records the order in which keys were added.
 * Setting an object or a count limit ends in evict, which trims the list from its front; the
 * removal methods update both structures so they keep naming the same keys. Delegate callbacks,
 * key copies and equality checks can run guest code, so the state is looked up again after them
 * rather than held by reference.
 */
#include "runtime/foundation/cache.h"

#include <algorithm>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/equality.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Gives null for a receiver without state, so getters such as countLimit can answer a default
// without making a dictionary.
NsCacheState* find_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_nscache(objc_runtime(env), self);
}

// The receiver's state, made (with a fresh storage dictionary) when it has none. Look it up
// again after anything that may run guest code.
NsCacheState& state_of(Environment& env, GuestAddr self) {
  if (NsCacheState* s = find_state(env, self)) return *s;
  GuestAddr storage = ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSMutableDictionary"), {});
  NsCacheState fresh;
  // The state takes over the new dictionary's reference, which NSCache_dealloc releases.
  fresh.storage = storage;
  return objc_host_object_insert_nscache(objc_runtime(env), self, std::move(fresh));
}

// Sends cache:willEvictObject: when there is an object and the delegate implements it. The cache
// and the object stay alive across the call whatever the delegate does.
void notify(Environment& env, GuestAddr self, GuestAddr object) {
  // Removing an absent key passes object 0 here, so the delegate hears nothing about it.
  GuestAddr delegate = state_of(env, self).delegate;
  if (!object || !delegate || !objc_responds_to_selector_named(env, delegate, "cache:willEvictObject:")) return;
  objc_retain(env, self);
  objc_retain(env, object);
  objc_send_named(env, delegate, "cache:willEvictObject:", {self, object});
  objc_release(env, object);
  objc_release(env, self);
}

// Evicts the oldest keys while the key list is longer than a non-zero count limit.
void evict(Environment& env, GuestAddr self) {
  // The delegate may drop the last outside reference to the cache, so the loop holds its own. It
  // also fetches the state anew on each pass, because a callback may have changed the keys or the
  // limit. With limit 2 and keys a, b, c, one pass drops a and the next stops at size 2.
  objc_retain(env, self);
  for (;;) {
    NsCacheState* s = find_state(env, self);
    if (!s || s->keys.empty() || s->count_limit == 0 || s->keys.size() <= s->count_limit) break;
    GuestAddr key = s->keys.front();
    // The key leaves the list before the callback, so a nested evict cannot pick it again. Its
    // reference now belongs to this function, which releases it once the dictionary entry is gone.
    s->keys.pop_front();
    notify(env, self, ns_dictionary_get(env, s->storage, key));
    ns_dictionary_remove(env, state_of(env, self).storage, key);
    objc_release(env, key);
  }
  objc_release(env, self);
}

GuestAddr NSCache_init(Environment& env, GuestAddr self, GuestAddr) {
  state_of(env, self);
  return self;
}

GuestAddr NSCache_objectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  // A lookup leaves the key list alone, so reading an object does not delay its eviction.
  return ns_dictionary_get(env, state_of(env, self).storage, key);
}

void NSCache_setObjectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr object, GuestAddr key) {
  if (!object || !key) return;
  GuestAddr storage = state_of(env, self).storage;
  // This must be read before the set, after which the key would always be found. A replaced
  // object's key keeps its old place in the list, and the delegate is not told about the old
  // object.
  bool had = ns_dictionary_get(env, storage, key) != 0;
  ns_dictionary_set(env, storage, key, object);
  if (!had) {
    // The copy may run guest code, so it finishes before the list is fetched. The list owns the
    // returned reference.
    GuestAddr copy = objc_send_named(env, key, "copy");
    state_of(env, self).keys.push_back(copy);
  }
  evict(env, self);
}
void NSCache_setObjectForKeyCost(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr object, GuestAddr key,
                                 uint32_t) {
  NSCache_setObjectForKey(env, self, cmd, object, key);
}

void NSCache_removeObjectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  // The delegate is told while the pair is still stored; the dictionary entry goes next, and the
  // key copy in the list last.
  objc_retain(env, self);
  notify(env, self, ns_dictionary_get(env, state_of(env, self).storage, key));
  ns_dictionary_remove(env, state_of(env, self).storage, key);
  // Equality may ask the keys themselves (guest code): compare against a copy of the list, then
  // drop the matching id from the list as it is by then.
  std::deque<GuestAddr> snapshot = state_of(env, self).keys;
  for (GuestAddr k : snapshot) {
    if (!ns_object_is_equal(env, k, key)) continue;
    std::deque<GuestAddr>& keys = state_of(env, self).keys;
    // This search compares ids, not guest equality, so no guest code runs while the list is held
    // by reference.
    if (auto it = std::find(keys.begin(), keys.end(), k); it != keys.end()) {
      keys.erase(it);
      objc_release(env, k);
    }
    break;
  }
  objc_release(env, self);
}

void NSCache_removeAllObjects(Environment& env, GuestAddr self, GuestAddr) {
  objc_retain(env, self);
  std::vector<NsPair> pairs = ns_dictionary_keys(env, state_of(env, self).storage);
  // Each object is retained before the first callback, since a callback may remove pairs that are
  // still waiting for theirs.
  for (const NsPair& p : pairs) objc_retain(env, p.second);
  for (const NsPair& p : pairs) notify(env, self, p.second);
  objc_send_named(env, state_of(env, self).storage, "removeAllObjects");
  // The list is emptied before its keys are released, so code run by a release cannot find them
  // there. The clear is needed because a moved-from deque has no guaranteed contents.
  std::deque<GuestAddr> keys = std::move(state_of(env, self).keys);
  state_of(env, self).keys.clear();
  for (GuestAddr k : keys) objc_release(env, k);
  for (const NsPair& p : pairs) objc_release(env, p.second);
  objc_release(env, self);
}

uint32_t NSCache_countLimit(Environment& env, GuestAddr self, GuestAddr) {
  NsCacheState* s = find_state(env, self);
  return s ? s->count_limit : 0;
}
void NSCache_setCountLimit(Environment& env, GuestAddr self, GuestAddr, uint32_t limit) {
  state_of(env, self).count_limit = limit;
  // Lowering the limit evicts at once; a limit of 0 makes evict stop without removing anything.
  evict(env, self);
}
bool NSCache_evictsObjectsWithDiscardedContent(Environment& env, GuestAddr self, GuestAddr) {
  NsCacheState* s = find_state(env, self);
  return s ? s->evicts_discarded : true;
}
void NSCache_setEvictsObjectsWithDiscardedContent(Environment& env, GuestAddr self, GuestAddr, bool flag) {
  state_of(env, self).evicts_discarded = flag;
}
uint32_t NSCache_totalCostLimit(Environment& env, GuestAddr self, GuestAddr) {
  return state_of(env, self).total_cost_limit;
}
void NSCache_setTotalCostLimit(Environment& env, GuestAddr self, GuestAddr, uint32_t limit) {
  state_of(env, self).total_cost_limit = limit;
}

GuestAddr NSCache_name(Environment& env, GuestAddr self, GuestAddr) {
  NsCacheState* s = find_state(env, self);
  return s ? s->name : 0;
}
void NSCache_setName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  state_of(env, self);
  GuestAddr copy = name ? objc_send_named(env, name, "copy") : 0;
  // The new copy is in place before the old name is released, so setting the same string again
  // works.
  GuestAddr old = std::exchange(state_of(env, self).name, copy);
  objc_release(env, old);
}

GuestAddr NSCache_delegate(Environment& env, GuestAddr self, GuestAddr) { return state_of(env, self).delegate; }
void NSCache_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  state_of(env, self).delegate = delegate;
}

void NSCache_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Uses find_state so that a dying object is not given new state. The fields are taken out before
  // the releases, which may run guest code, and the object itself is freed last. The delegate was
  // never retained, so it is not released.
  if (NsCacheState* s = find_state(env, self)) {
    GuestAddr storage = std::exchange(s->storage, 0);
    GuestAddr name = std::exchange(s->name, 0);
    std::deque<GuestAddr> keys = std::move(s->keys);
    objc_release(env, storage);
    objc_release(env, name);
    for (GuestAddr k : keys) objc_release(env, k);
  }
  objc_free_object(env, self);
}

// The two methods marked leaf read existing state through find_state; they neither create it nor
// send messages.
constexpr HostMethod kCacheInstanceMethods[] = {
    {"init", host_fn<&NSCache_init>},
    {"objectForKey:", host_fn<&NSCache_objectForKey>},
    {"setObject:forKey:", host_fn<&NSCache_setObjectForKey>},
    {"setObject:forKey:cost:", host_fn<&NSCache_setObjectForKeyCost>},
    {"removeObjectForKey:", host_fn<&NSCache_removeObjectForKey>},
    {"removeAllObjects", host_fn<&NSCache_removeAllObjects>},
    {"countLimit", host_fn<&NSCache_countLimit>, HostCallKind::leaf},
    {"setCountLimit:", host_fn<&NSCache_setCountLimit>},
    {"totalCostLimit", host_fn<&NSCache_totalCostLimit>},
    {"evictsObjectsWithDiscardedContent", host_fn<&NSCache_evictsObjectsWithDiscardedContent>},
    {"setEvictsObjectsWithDiscardedContent:", host_fn<&NSCache_setEvictsObjectsWithDiscardedContent>},
    {"setTotalCostLimit:", host_fn<&NSCache_setTotalCostLimit>},
    {"name", host_fn<&NSCache_name>, HostCallKind::leaf},
    {"setName:", host_fn<&NSCache_setName>},
    {"delegate", host_fn<&NSCache_delegate>},
    {"setDelegate:", host_fn<&NSCache_setDelegate>},
    {"dealloc", host_fn<&NSCache_dealloc>},
};
constexpr HostClassDescriptor kCacheClasses[] = {
    {"NSCache", {}, kCacheInstanceMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_cache_classes() { return kCacheClasses; }

}  // namespace vh
