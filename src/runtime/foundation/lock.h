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

// A thread waiting on an NSCondition: its ticket (the order of arrival) and the absolute
// deadline its first run computed, which the runs after it keep.
struct NsConditionWaiter {
  uint64_t ticket = 0;
  std::optional<double> deadline;
};
struct NsConditionState {
  bool locked = false;
  uint32_t owner = 0;
  std::map<uint32_t, NsConditionWaiter> waiters;  // thread id -> its wait
  std::set<uint32_t> signalled;  // picked by signal or broadcast, not yet resumed
  uint64_t ticket_counter = 0;   // the last ticket handed out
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
// unlocks, waits until signalled or the deadline (monotonic seconds), then holds the lock again;
// taking the lock back is part of what ends the wait. YES when signalled (also when the deadline
// passed as well), NO when only the deadline passed; nullopt when the call must run again, which
// then keeps its ticket and its first run's deadline.
std::optional<bool> ns_condition_wait(Environment& env, GuestAddr condition, std::optional<double> deadline);

std::span<const HostClassDescriptor> foundation_lock_classes();
std::span<const HostFunctionEntry> foundation_lock_functions();

}  // namespace vh
