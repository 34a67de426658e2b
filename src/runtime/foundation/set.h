// Foundation's sets: NSSet, NSMutableSet and NSCountedSet, and the two operations through which
// every subsystem fills and reads sets. Members keep the order they were added in and are found
// through a hash index (each member's hash taken once, as it enters); members are retained.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/foundation/equality.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct NsSetState {
  std::vector<GuestAddr> members;  // in the order they were added; each non-nil one retained
  std::vector<uint32_t> counts;    // parallel: how many times each was added
  NsHashIndex index;
  uint32_t mutations = 0;
};
VH_HOST_STATE_ACCESSORS(NsSetState, nsset)

// Adds one occurrence: an equal member counts one more, a new one is retained and appended.
void ns_set_add(Environment& env, GuestAddr set, GuestAddr obj);
// The members in order; a set without state through allObjects.
std::vector<GuestAddr> ns_set_to_vec(Environment& env, GuestAddr set);

// A new autoreleased NSSet of the ids, made by +[NSSet setWithArray:].
GuestAddr ns_set_autoreleased_of(Environment& env, std::span<const GuestAddr> ids);

std::span<const HostClassDescriptor> foundation_set_classes();

}  // namespace vh
