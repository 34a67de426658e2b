// Foundation's index sets: NSIndexSet and NSMutableIndexSet over sorted runs of indexes, and the
// operation through which the array additions read an index set.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/foundation/index_runs.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct NsIndexSetState {
  IndexRuns indexes;
};
VH_HOST_STATE_ACCESSORS(NsIndexSetState, nsindexset)

// A copy of the object's runs, ascending; none for nil or an object without index-set state.
// No message is sent.
IndexRuns ns_index_set_indexes(Environment& env, GuestAddr obj);

std::span<const HostClassDescriptor> foundation_index_set_classes();

}  // namespace vh
