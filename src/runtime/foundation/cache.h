// NSCache: a key-value store over a private NSMutableDictionary with a count limit that evicts
// the oldest keys first, telling the delegate before each object leaves.
#pragma once
#include <cstdint>
#include <deque>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

// The host state of an NSCache; made on first use when init did not run.
struct NsCacheState {
  std::deque<GuestAddr> keys;  // owned copies, in the order first added
  GuestAddr storage = 0;       // owned NSMutableDictionary: key -> object
  uint32_t count_limit = 0;    // 0: no limit
  uint32_t total_cost_limit = 0;  // stored only
  GuestAddr name = 0;          // owned copy, or 0
  GuestAddr delegate = 0;      // not retained
  bool evicts_discarded = true;  // stored only: no object's content is ever discarded
};
VH_HOST_STATE_ACCESSORS(NsCacheState, nscache)

std::span<const HostClassDescriptor> foundation_cache_classes();

}  // namespace vh
