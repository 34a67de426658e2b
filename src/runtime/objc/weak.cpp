/*
 * Guest words holding weak references and values attached to objects both live in per-object
 * tables, keyed by the object's address. The weak entry points keep the guest word and its
 * registration in step: a word is registered under the object it holds, so its current content is
 * the key for taking the registration back. Loading goes through the retain counts, so an object
 * in its final release reads as nil. The two removal operations near the end detach an object's
 * entry from its table before working through it.
 */
#include "runtime/objc/weak.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "cpu/cpu.h"
#include "runtime/alloc/heap.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

WeakTables& objc_weak_tables(Environment& env) { return objc_runtime(env).weak.get(); }

void objc_weak_register(Environment& env, GuestAddr obj, GuestAddr slot) {
  if (obj) objc_weak_tables(env).weak_slots[obj].push_back(slot);
}

void objc_weak_unregister(Environment& env, GuestAddr obj, GuestAddr slot) {
  if (!obj) return;
  // Drops every repeat of the slot at once; the object's list stays in the table even when it
  // becomes empty.
  if (std::vector<GuestAddr>* slots = objc_weak_tables(env).weak_slots.find(obj))
    slots->erase(std::remove(slots->begin(), slots->end(), slot), slots->end());
}

namespace {

void add_slot(Environment& env, GuestAddr obj, GuestAddr slot) { objc_weak_register(env, obj, slot); }
void remove_slot(Environment& env, GuestAddr obj, GuestAddr slot) { objc_weak_unregister(env, obj, slot); }

// An object whose final release has begun (its count entry stands at 0) can no longer be handed
// out: a retain would not revive it and the pending autorelease would reach freed memory.
bool being_deallocated(Environment& env, GuestAddr obj) {
  // An object with no count entry is treated as live; only an entry that stands at 0 marks the
  // final release.
  const uint32_t* n = objc_runtime(env).retain_counts.find(obj);
  return n && *n == 0;
}

GuestAddr _objc_initWeak(Environment& env, GuestAddr location, GuestAddr obj) {
  // The old content is never read, so the word may be uninitialised, unlike in _objc_storeWeak.
  env_cpu(env).memory().write_u32(location, obj);
  add_slot(env, obj, location);
  return obj;
}

GuestAddr _objc_storeWeak(Environment& env, GuestAddr location, GuestAddr obj) {
  // Must come before the write, because the old value in the word is the key it is registered
  // under.
  remove_slot(env, env_cpu(env).memory().read_u32(location), location);
  env_cpu(env).memory().write_u32(location, obj);
  add_slot(env, obj, location);
  return obj;
}

GuestAddr _objc_loadWeakRetained(Environment& env, GuestAddr location) {
  GuestAddr v = env_cpu(env).memory().read_u32(location);
  if (!v || being_deallocated(env, v)) return 0;
  return objc_retain(env, v);
}

GuestAddr _objc_loadWeak(Environment& env, GuestAddr location) {
  // The retain keeps the object alive for the caller until the autorelease balances it.
  GuestAddr r = _objc_loadWeakRetained(env, location);
  return r ? objc_autorelease(env, r) : 0;
}

void _objc_copyWeak(Environment& env, GuestAddr dest, GuestAddr src) {
  GuestAddr v = env_cpu(env).memory().read_u32(src);
  env_cpu(env).memory().write_u32(dest, v);
  add_slot(env, v, dest);
}

void _objc_moveWeak(Environment& env, GuestAddr dest, GuestAddr src) {
  GuestAddr v = env_cpu(env).memory().read_u32(src);
  // With dest equal to src this order still works: the word is unregistered, zeroed, given v again
  // and registered once.
  remove_slot(env, v, src);
  env_cpu(env).memory().write_u32(src, 0);
  env_cpu(env).memory().write_u32(dest, v);
  add_slot(env, v, dest);
}

void _objc_destroyWeak(Environment& env, GuestAddr location) {
  remove_slot(env, env_cpu(env).memory().read_u32(location), location);
  env_cpu(env).memory().write_u32(location, 0);
}

void _objc_setAssociatedObject(Environment& env, GuestAddr obj, uint32_t key, GuestAddr value, uint32_t policy) {
  if (!obj) return;
  // Only the low byte selects the kind: 0x301 gives 1 (retain), 0x303 gives 3 (copy), and 0 stores
  // the value without a reference.
  uint32_t kind = policy & 0xFF;
  bool retained = false;
  if (kind != 0) {
    if (kind != 1 && kind != 3)
      env_guest_crash(env, "objc_setAssociatedObject with policy " + hex_text(kind) +
                               " is not a valid association policy");
    if (value) {
      value = kind == 1 ? objc_retain(env, value)
                        : objc_send_message(env, value, objc_intern_selector(env, "copy")).first;
      retained = true;
    }
  }
  // Entries are looked up only after the retain or copy, since a copy method can run guest code
  // that changes these tables.
  WeakTables& t = objc_weak_tables(env);
  std::optional<Association> old;
  if (value) {
    auto& inner = t.associations[obj];
    auto [it, fresh] = inner.try_emplace(key, Association{value, retained});
    if (!fresh) old = std::exchange(it->second, Association{value, retained});
  } else if (auto* inner = t.associations.find(obj)) {
    if (auto it = inner->find(key); it != inner->end()) {
      old = it->second;
      inner->erase(it);
    }
  }
  // Released last, when the table no longer names the old value. Setting the same retained value
  // again is harmless: its count goes from 1 to 2, then back to 1.
  if (old && old->retained && old->value) objc_release(env, old->value);
}

GuestAddr _objc_getAssociatedObject(Environment& env, GuestAddr obj, uint32_t key) {
  auto* inner = objc_weak_tables(env).associations.find(obj);
  if (!inner) return 0;
  auto it = inner->find(key);
  return it != inner->end() ? it->second.value : 0;
}

void _objc_removeAssociatedObjects(Environment& env, GuestAddr obj) { objc_associations_release(env, obj); }

constexpr HostFunctionEntry kWeakFunctions[] = {
    {"_objc_initWeak", host_fn<&_objc_initWeak>},
    {"_objc_storeWeak", host_fn<&_objc_storeWeak>},
    {"_objc_loadWeak", host_fn<&_objc_loadWeak>},
    {"_objc_loadWeakRetained", host_fn<&_objc_loadWeakRetained>},
    {"_objc_copyWeak", host_fn<&_objc_copyWeak>},
    {"_objc_moveWeak", host_fn<&_objc_moveWeak>},
    {"_objc_destroyWeak", host_fn<&_objc_destroyWeak>},
    {"_objc_setAssociatedObject", host_fn<&_objc_setAssociatedObject>},
    {"_objc_getAssociatedObject", host_fn<&_objc_getAssociatedObject>},
    {"_objc_removeAssociatedObjects", host_fn<&_objc_removeAssociatedObjects>},
};

}  // namespace

void objc_associations_release(Environment& env, GuestAddr obj) {
  // Taking the whole entry out first means a dealloc run by the releases below no longer finds
  // these associations.
  auto inner = objc_weak_tables(env).associations.take(obj);
  if (!inner) return;
  // Collected first: a release may run a dealloc that changes the table.
  std::vector<GuestAddr> release;
  for (const auto& [key, a] : *inner)
    if (a.retained) release.push_back(a.value);
  for (GuestAddr v : release) objc_release(env, v);
}

void objc_weak_clear(Environment& env, GuestAddr obj) {
  auto slots = objc_weak_tables(env).weak_slots.take(obj);
  if (!slots) return;
  const GuestMemory& mem = env_cpu(env).memory();
  // A slot listed twice is zeroed the first time and skipped the second, as it no longer holds
  // obj.
  for (GuestAddr slot : *slots)
    if (mem.read_u32(slot) == obj) mem.write_u32(slot, 0);
}

std::span<const HostFunctionEntry> objc_weak_functions() { return kWeakFunctions; }

}  // namespace vh
