// Zeroing weak references and associated objects: the bookkeeping the guest attaches to objects,
// which ends when the object is freed (objc_free_object calls the two removal operations).
//
// Weak references: the words that hold a __weak reference are registered per object through the
// runtime's store, move and destroy calls; freeing the object writes 0 into the words that
// still hold it. Associations: values kept under app-chosen keys, retained, copied or assigned
// according to their policy, and released with their owner.
#pragma once
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/flat_map.h"

namespace vh {

struct Environment;

struct Association {
  GuestAddr value = 0;    // never 0 in the table
  bool retained = false;  // the table holds a reference that it must release
};

struct WeakTables {
  // Object -> the weak slots that name it, in registration order (a slot may repeat).
  FlatMap<uint32_t, std::vector<GuestAddr>> weak_slots;
  // Object -> key -> association. Keys are any word the app chooses, 0 included.
  FlatMap<uint32_t, std::unordered_map<uint32_t, Association>> associations;
};

WeakTables& objc_weak_tables(Environment& env);

// Removes the object's associations and releases the values stored with the retained flag.
void objc_associations_release(Environment& env, GuestAddr obj);
// Stores 0 in every registered weak slot that still holds the object.
void objc_weak_clear(Environment& env, GuestAddr obj);
// Registers the guest word `slot` as a weak reference to obj (nil registers nothing), and takes
// every registration of it back; a registered slot is cleared when obj is freed.
void objc_weak_register(Environment& env, GuestAddr obj, GuestAddr slot);
void objc_weak_unregister(Environment& env, GuestAddr obj, GuestAddr slot);

// _objc_storeWeak, _objc_loadWeak ..., _objc_setAssociatedObject and its relatives.
std::span<const HostFunctionEntry> objc_weak_functions();

}  // namespace vh
