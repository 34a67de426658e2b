// Foundation's lock classes (NSLock, NSRecursiveLock, NSConditionLock, NSCondition) and the
// runtime's @synchronized entry points. Locks are host bookkeeping on the one emulator thread:
// every wait goes through the core's blocking wait and is correct when the call runs again.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// Owners are thread ids: 0 for the main thread, the guest thread's id otherwise.
struct NsLockState {
  uint32_t locked = 0;
  uint32_t owner = 0;
  uint32_t count = 0;
  int32_t condition = 0;
  GuestAddr name = 0;  // an owned copy, 0 when none
};
VH_HOST_STATE_ACCESSORS(NsLockState, nslock)

struct NsConditionState {
  bool locked = false;
  uint32_t owner = 0;
  std::map<uint32_t, uint64_t> waiters;  // thread id -> registration order
  std::set<uint32_t> woken;              // released by signal/broadcast, not yet resumed
  uint64_t next_sequence = 0;
  GuestAddr name = 0;  // an owned copy, 0 when none
};
VH_HOST_STATE_ACCESSORS(NsConditionState, nscondition)

struct ObjcSyncEntry {
  uint32_t owner = 0;
  uint32_t count = 0;
};
// The @synchronized records by object address; a record exists while some thread holds it.
struct LockState {
  std::unordered_map<GuestAddr, ObjcSyncEntry> sync;
};

// The condition's state, made unlocked with no waiters when the object has none of its type.
NsConditionState& ns_condition_state(Environment& env, GuestAddr condition);
// Waits on the condition (which the caller should hold): registers the caller on its first run,
// unlocks, waits until signalled or the deadline, then holds the lock again. YES when signalled;
// nullopt when the call must run again.
std::optional<bool> ns_condition_wait(Environment& env, GuestAddr condition, std::optional<double> deadline);

std::span<const HostClassDescriptor> foundation_lock_classes();
std::span<const HostFunctionEntry> foundation_lock_functions();

}  // namespace vh
