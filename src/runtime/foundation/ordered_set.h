// Foundation's ordered sets: NSOrderedSet and NSMutableOrderedSet, arrays without duplicates
// whose members keep the order they were added in; membership is isEqual: in member order.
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

struct NsOrderedSetState {
  std::vector<GuestAddr> members;  // each non-nil one holds a retain
  uint32_t mutations = 0;
  NsHashIndex index;  // each member's position under the hash it had when it entered
};
VH_HOST_STATE_ACCESSORS(NsOrderedSetState, nsorderedset)

// The object's members become the ids without nil and repeats (retained), the old ones released.
GuestAddr ns_ordered_set_reset(Environment& env, GuestAddr obj, std::span<const GuestAddr> ids);
// The members of an ordered set with host state (none otherwise); no message is sent.
std::vector<GuestAddr> ns_ordered_set_members(Environment& env, GuestAddr obj);

std::span<const HostClassDescriptor> foundation_ordered_set_classes();

}  // namespace vh
