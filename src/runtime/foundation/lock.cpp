/*
 * Implements the guest's locks, conditions and @synchronized as records in host memory, with no
 * host mutex behind them. A call that may block gives sched_block_until a predicate over the
 * record. When that returns false, the call leaves at once and is run again from its start, so
 * ownership is written only after the wait has succeeded. Waiting on a condition is the exception:
 * it registers its thread first and recognises that entry on later runs. Records are looked up
 * again after a wait, because other threads may have run in between.
 */
#include "runtime/foundation/lock.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/sched_wait.h"
#include "runtime/foundation/date.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The main thread's id is 0, which is also the default owner in a fresh record. An owner therefore
// means something only while the record is marked locked.
uint32_t self_id(const Environment& env) { return sched_current_thread_id(env); }

// An NSDate as a deadline on the monotonic clock: its distance from the wall clock's now.
double date_deadline(Environment& env, GuestAddr date) {
  // With a date 5 seconds ahead and the monotonic clock at 100, the deadline is 105. A past date
  // gives a deadline already behind the clock, so the wait ends at its first check.
  return ns_date_reference_seconds(env, date) - ns_date_now_reference_seconds() + env_monotonic_seconds(env);
}

// Stores a copy of name as the lock's or condition's name and releases the copy it replaces.
void store_name(Environment& env, GuestAddr self, GuestAddr name, bool condition) {
  // The copy is made before the slot is looked up, so no pointer into the record is held while the
  // message runs. A null name clears the slot.
  GuestAddr copy = name ? objc_send_message(env, name, objc_intern_selector(env, "copy")).first : 0;
  GuestAddr* slot = nullptr;
  if (condition) {
    slot = &ns_condition_state(env, self).name;
  } else {
    NsLockState* s = objc_host_object_get_nslock(objc_runtime(env), self);
    if (!s) s = &objc_host_object_insert_nslock(objc_runtime(env), self, {});
    slot = &s->name;
  }
  // The slot gets its new value before the old name is released, so code run by that release never
  // finds the old name in the record. Copying first also makes it possible to set the same string
  // again.
  GuestAddr old = *slot;
  *slot = copy;
  if (old) objc_release(env, old);
}

// ---- NSLock, NSRecursiveLock, NSConditionLock

NsLockState& lock_state(Environment& env, GuestAddr self) {
  // A lock without a record gets one here, unlocked and with condition 0, so a lock also works if
  // its init never ran. The functions below rely on this.
  if (NsLockState* s = objc_host_object_get_nslock(objc_runtime(env), self)) return *s;
  return objc_host_object_insert_nslock(objc_runtime(env), self, {});
}

// NSLock and NSRecursiveLock share one method table and one record type; the object's class is
// what tells them apart, asked at each call.
bool is_recursive(Environment& env, GuestAddr self) { return objc_is_kind_of_class_named(env, self, "NSRecursiveLock"); }

// What an acquiring call waits for. The default is a plain lock without a time limit. The flag is
// separate from the value because 0 is an ordinary condition; the deadline is in monotonic
// seconds.
struct Want {
  bool with_condition = false;
  int32_t condition = 0;
  std::optional<double> deadline;
};

// Whether the current thread could take the lock now. It reads without changing anything, so it
// can serve as the scheduler's predicate. A lock that is free but has condition 1 still fails a
// caller who wants condition 2.
bool lock_free_for(Environment& env, GuestAddr self, bool recursive, const Want& want) {
  NsLockState* s = objc_host_object_get_nslock(objc_runtime(env), self);
  if (!s) return true;
  bool free = !s->locked || (recursive && s->owner == self_id(env));
  return free && (!want.with_condition || s->condition == want.condition);
}

// The shared path of the lock methods that can wait. It answers true when the lock was taken,
// false when the deadline passed with the lock still unavailable, and nullopt when the call must
// run again.
std::optional<bool> ns_lock_acquire(Environment& env, GuestAddr self, const Want& want) {
  bool recursive = is_recursive(env, self);
  NsLockState& s = lock_state(env, self);
  // A plain lock that its own holder takes again could never become free, so this stops the guest
  // with a clear message. Recursive locks may be taken again, and a wait with a deadline ends by
  // itself.
  if (!want.with_condition && !recursive && !want.deadline && s.locked && s.owner == self_id(env))
    env_guest_crash(env, "-[NSLock lock]: deadlock (the lock is already held by the current thread)");
  // The wait also ends at the deadline: the core would otherwise call a main-thread wait that
  // nothing can end a deadlock.
  auto ready = [&](Environment& e) {
    return lock_free_for(e, self, recursive, want) || (want.deadline && env_monotonic_seconds(e) >= *want.deadline);
  };
  if (!sched_block_until(env, "an NSLock", ready, want.deadline)) return std::nullopt;
  // The wait ends for either of two reasons, and this test tells them apart. A lock that is free
  // at the deadline is still taken.
  if (!lock_free_for(env, self, recursive, want)) return false;
  NsLockState& t = lock_state(env, self);
  t.locked = 1;
  t.owner = self_id(env);
  // The depth of nested locking: a recursive lock taken three times by its thread needs three
  // unlocks.
  t.count++;
  return true;
}

void ns_lock_release(Environment& env, GuestAddr self) {
  NsLockState* s = objc_host_object_get_nslock(objc_runtime(env), self);
  // An unlock from a thread that does not hold the lock, or of a lock that is not held, changes
  // nothing.
  if (!s || !s->locked || s->owner != self_id(env) || s->count == 0) return;
  // From a count of 2 the lock stays held at 1 and becomes free at 0.
  if (--s->count == 0) s->locked = 0;
}

GuestAddr NSLock_init(Environment& env, GuestAddr self, GuestAddr) {
  lock_state(env, self);
  return self;
}
GuestAddr NSConditionLock_initWithCondition(Environment& env, GuestAddr self, GuestAddr, int32_t condition) {
  lock_state(env, self).condition = condition;
  return self;
}
void NSLock_lock(Environment& env, GuestAddr self, GuestAddr) { (void)ns_lock_acquire(env, self, {}); }
std::optional<bool> NSLock_lockBeforeDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  return ns_lock_acquire(env, self, {false, 0, date_deadline(env, date)});
}
void NSConditionLock_lockWhenCondition(Environment& env, GuestAddr self, GuestAddr, int32_t condition) {
  (void)ns_lock_acquire(env, self, {true, condition, std::nullopt});
}
std::optional<bool> NSConditionLock_lockWhenConditionBeforeDate(Environment& env, GuestAddr self, GuestAddr,
                                                                 int32_t condition, GuestAddr date) {
  return ns_lock_acquire(env, self, {true, condition, date_deadline(env, date)});
}
// Takes the lock under the same rule as a plain acquire but never waits. NSConditionLock inherits
// it, and the condition plays no part here.
bool NSLock_tryLock(Environment& env, GuestAddr self, GuestAddr) {
  bool recursive = is_recursive(env, self);
  NsLockState& s = lock_state(env, self);
  if (s.locked && !(recursive && s.owner == self_id(env))) return false;
  s.locked = 1;
  s.owner = self_id(env);
  s.count++;
  return true;
}
bool NSConditionLock_tryLockWhenCondition(Environment& env, GuestAddr self, GuestAddr, int32_t condition) {
  NsLockState& s = lock_state(env, self);
  // Unlike a recursive lock, a held condition lock refuses its own holder too.
  if (s.locked || s.condition != condition) return false;
  s.locked = 1;
  s.owner = self_id(env);
  s.count++;
  return true;
}
void NSLock_unlock(Environment& env, GuestAddr self, GuestAddr) { ns_lock_release(env, self); }
void NSConditionLock_unlockWithCondition(Environment& env, GuestAddr self, GuestAddr, int32_t condition) {
  // Nothing between these two steps can wait, so a waiting thread finds the lock free together
  // with its new condition.
  ns_lock_release(env, self);
  lock_state(env, self).condition = condition;
}
int32_t NSConditionLock_condition(Environment& env, GuestAddr self, GuestAddr) { return lock_state(env, self).condition; }
// The name is returned without a retain; the record keeps its ownership.
GuestAddr NSLock_name(Environment& env, GuestAddr self, GuestAddr) { return lock_state(env, self).name; }
void NSLock_setName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  store_name(env, self, name, false);
}
void NSLock_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The record holds a bare address whose destruction releases nothing, so the owned name must be
  // given back before the object is freed.
  if (NsLockState* s = objc_host_object_get_nslock(objc_runtime(env), self); s && s->name) {
    GuestAddr name = s->name;
    s->name = 0;
    objc_release(env, name);
  }
  objc_free_object(env, self);
}

// ---- NSCondition

bool condition_unlocked(Environment& env, GuestAddr self) { return !ns_condition_state(env, self).locked; }

void NSCondition_lock(Environment& env, GuestAddr self, GuestAddr) {
  NsConditionState& s = ns_condition_state(env, self);
  // The lock of a condition is not recursive: a second lock by its holder would wait for itself
  // forever.
  if (s.locked && s.owner == self_id(env))
    env_guest_crash(env, "-[NSCondition lock]: deadlock (the condition's lock is already held by this thread)");
  if (!sched_block_until(env, "an NSCondition", [self](Environment& e) { return condition_unlocked(e, self); }))
    return;
  // The record is fetched anew after the wait; s was obtained before other threads could run.
  NsConditionState& t = ns_condition_state(env, self);
  t.locked = true;
  t.owner = self_id(env);
}
bool NSCondition_tryLock(Environment& env, GuestAddr self, GuestAddr) {
  NsConditionState& s = ns_condition_state(env, self);
  if (s.locked) return false;
  s.locked = true;
  s.owner = self_id(env);
  return true;
}
// The owner keeps its old value, which counts only while locked is set.
void NSCondition_unlock(Environment& env, GuestAddr self, GuestAddr) { ns_condition_state(env, self).locked = false; }
void NSCondition_wait(Environment& env, GuestAddr self, GuestAddr) { (void)ns_condition_wait(env, self, std::nullopt); }
std::optional<bool> NSCondition_waitUntilDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  return ns_condition_wait(env, self, date_deadline(env, date));
}
// Marks the longest waiting thread that has no mark yet, so two signals in a row pick two
// different threads. With nobody waiting, the signal leaves no trace.
void NSCondition_signal(Environment& env, GuestAddr self, GuestAddr) {
  NsConditionState& s = ns_condition_state(env, self);
  const std::pair<const uint32_t, NsConditionWaiter>* first = nullptr;
  // The map is ordered by thread id, so arrival must be read from the tickets: between thread 3
  // with ticket 7 and thread 5 with ticket 2, thread 5 is picked.
  for (const auto& w : s.waiters)
    if (!s.signalled.contains(w.first) && (!first || w.second.ticket < first->second.ticket)) first = &w;
  if (first) s.signalled.insert(first->first);
}
// Reaches the threads registered at this moment; one that starts to wait later needs a new signal.
// Threads already marked stay marked once.
void NSCondition_broadcast(Environment& env, GuestAddr self, GuestAddr) {
  NsConditionState& s = ns_condition_state(env, self);
  for (const auto& w : s.waiters) s.signalled.insert(w.first);
}
GuestAddr NSCondition_name(Environment& env, GuestAddr self, GuestAddr) { return ns_condition_state(env, self).name; }
void NSCondition_setName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  store_name(env, self, name, true);
}
void NSCondition_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (NsConditionState* s = objc_host_object_get_nscondition(objc_runtime(env), self); s && s->name) {
    GuestAddr name = s->name;
    s->name = 0;
    objc_release(env, name);
  }
  objc_free_object(env, self);
}

// ---- @synchronized

LockState& lock_tables(Environment& env) { return env_state<LockState>(env); }

std::optional<int32_t> objc_sync_enter(Environment& env, GuestAddr obj) {
  // A null object locks nothing and reports success.
  if (!obj) return 0;
  uint32_t me = self_id(env);
  auto available = [obj, me](Environment& e) {
    auto& sync = lock_tables(e).sync;
    auto it = sync.find(obj);
    // The holder passes at once, which lets @synchronized blocks on one object nest.
    return it == sync.end() || it->second.owner == me;
  };
  if (!sched_block_until(env, "@synchronized", available)) return std::nullopt;
  // A new record starts at count 0 and an existing one is left as it is; the increment below then
  // covers both, giving 1 for the first entry and 2 for a nested one.
  auto [it, made] = lock_tables(env).sync.try_emplace(obj, ObjcSyncEntry{me, 0});
  it->second.count++;
  return 0;
}
int32_t objc_sync_exit(Environment& env, GuestAddr obj) {
  auto& sync = lock_tables(env).sync;
  auto it = obj ? sync.find(obj) : sync.end();
  if (it == sync.end() || it->second.owner != self_id(env)) return -1;
  // The record goes away with the last exit. Its absence is what the waiting threads' predicate
  // looks for, and it leaves no stale owner for an object later made at the same address.
  if (--it->second.count == 0) sync.erase(it);
  return 0;
}

constexpr HostMethod kLockMethods[] = {
    {"init", host_fn<&NSLock_init>},
    // Answered inside the CPU's hook: a lock that must wait leaves for the ordinary path before
    // it changes anything the guest sees.
    {"lock", host_fn<&NSLock_lock>, HostCallKind::leaf},
    {"unlock", host_fn<&NSLock_unlock>, HostCallKind::leaf},
    {"tryLock", host_fn<&NSLock_tryLock>, HostCallKind::leaf},
    {"lockBeforeDate:", host_fn<&NSLock_lockBeforeDate>},
    {"name", host_fn<&NSLock_name>},
    {"setName:", host_fn<&NSLock_setName>},
    {"dealloc", host_fn<&NSLock_dealloc>},
};
// lock, unlock, tryLock, the name methods and dealloc are not listed because NSConditionLock
// inherits them from NSLock.
constexpr HostMethod kConditionLockMethods[] = {
    {"initWithCondition:", host_fn<&NSConditionLock_initWithCondition>},
    {"condition", host_fn<&NSConditionLock_condition>},
    {"lockWhenCondition:", host_fn<&NSConditionLock_lockWhenCondition>},
    {"lockWhenCondition:beforeDate:", host_fn<&NSConditionLock_lockWhenConditionBeforeDate>},
    {"tryLockWhenCondition:", host_fn<&NSConditionLock_tryLockWhenCondition>},
    {"unlockWithCondition:", host_fn<&NSConditionLock_unlockWithCondition>},
};
constexpr HostMethod kConditionMethods[] = {
    {"lock", host_fn<&NSCondition_lock>},
    {"tryLock", host_fn<&NSCondition_tryLock>},
    {"unlock", host_fn<&NSCondition_unlock>},
    {"wait", host_fn<&NSCondition_wait>},
    {"waitUntilDate:", host_fn<&NSCondition_waitUntilDate>},
    {"signal", host_fn<&NSCondition_signal>},
    {"broadcast", host_fn<&NSCondition_broadcast>},
    {"name", host_fn<&NSCondition_name>},
    {"setName:", host_fn<&NSCondition_setName>},
    {"dealloc", host_fn<&NSCondition_dealloc>},
};
// NSRecursiveLock descends from NSObject, not NSLock, and so repeats the method table instead of
// inheriting it.
constexpr HostClassDescriptor kLockClasses[] = {
    {"NSLock", {}, kLockMethods, "NSObject"},
    {"NSRecursiveLock", {}, kLockMethods, "NSObject"},
    {"NSConditionLock", {}, kConditionLockMethods, "NSLock"},
    {"NSCondition", {}, kConditionMethods, "NSObject"},
};
// The leading underscore is how Mach-O spells C symbols.
constexpr HostFunctionEntry kLockFunctions[] = {
    {"_objc_sync_enter", host_fn<&objc_sync_enter>},
    {"_objc_sync_exit", host_fn<&objc_sync_exit>},
};

}  // namespace

NsConditionState& ns_condition_state(Environment& env, GuestAddr condition) {
  if (NsConditionState* s = objc_host_object_get_nscondition(objc_runtime(env), condition)) return *s;
  return objc_host_object_insert_nscondition(objc_runtime(env), condition, {});
}

std::optional<bool> ns_condition_wait(Environment& env, GuestAddr condition, std::optional<double> deadline) {
  uint32_t me = self_id(env);
  NsConditionState& s = ns_condition_state(env, condition);
  // An entry for this thread means that the call is running again. Registering afresh would lose
  // its place in the queue and clear a lock that another thread may hold by now.
  if (auto it = s.waiters.find(me); it != s.waiters.end()) {
    deadline = it->second.deadline;
  } else {
    // The caller is taken to hold the lock, whoever the owner is.
    s.waiters[me] = NsConditionWaiter{++s.ticket_counter, deadline};
    s.locked = false;
  }
  auto released = [condition, me, deadline](Environment& e) {
    NsConditionState& c = ns_condition_state(e, condition);
    bool over = c.signalled.contains(me) || (deadline && env_monotonic_seconds(e) >= *deadline);
    // Being signalled is not enough: the lock must also be free, so that the thread can take it
    // back in the same step in which it resumes.
    return over && !c.locked;
  };
  if (!sched_block_until(env, "an NSCondition", released, deadline)) return std::nullopt;
  NsConditionState& t = ns_condition_state(env, condition);
  // Erasing the mark also tells whether there was one, so a signal wins over a deadline that
  // passed too. With the waiter's entry gone as well, the next wait starts with a new ticket.
  bool signalled = t.signalled.erase(me) > 0;
  t.waiters.erase(me);
  t.locked = true;
  t.owner = me;
  return signalled;
}

std::span<const HostClassDescriptor> foundation_lock_classes() { return kLockClasses; }
std::span<const HostFunctionEntry> foundation_lock_functions() { return kLockFunctions; }

}  // namespace vh
