// Walking collections: NSEnumerator (a retained copy of the elements handed out one by one) and
// fast enumeration, the one body of every collection's countByEnumeratingWithState:objects:count:.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct NsEnumeratorState {
  std::vector<GuestAddr> items;  // each non-nil one holds a retain
  uint32_t cursor = 0;
};
VH_HOST_STATE_ACCESSORS(NsEnumeratorState, nsenumerator)

// A new NSEnumerator over the ids (retained), autoreleased.
GuestAddr ns_enumerator_new_autoreleased(Environment& env, std::vector<GuestAddr> ids);

// Hands out the next batch of ids into the app's buffer and keeps the app's mutation check
// working; returns the number handed out. collection names the collection whose mutations cell
// is used (made at its first for-in, freed by ns_fast_enumeration_forget); 0 stands for an
// enumerator or an object without state, which share one permanent cell holding 0.
uint32_t ns_fast_enumeration_fill(Environment& env, GuestAddr collection, std::span<const GuestAddr> ids,
                                  uint32_t value, GuestAddr state, GuestAddr buffer, uint32_t capacity);
// Frees the collection's mutations cell, if it has one (its dealloc calls this).
void ns_fast_enumeration_forget(Environment& env, GuestAddr collection);

std::span<const HostClassDescriptor> foundation_enumerator_classes();

}  // namespace vh
