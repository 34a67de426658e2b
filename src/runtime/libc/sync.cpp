/*
 * Implements the guest's pthread mutexes, read-write locks, condition variables, pthread_once,
 * Mach and named semaphores, and the OSAtomic operations, and lists them by symbol name in one
 * table. Apart from the atomics, which work directly on guest memory, the state sits in host
 * tables reached through libc_pthread_state and keyed by guest address, semaphore name or handle.
 * A call that must wait hands sched_block_until a predicate; when that returns false, the call
 * returns an empty optional and may later run again from its start. Whatever is done before a wait
 * must therefore bear repeating, and records must be looked up again after it, because other guest
 * threads may have changed the tables.
 */
#include "runtime/libc/sync.h"

#include <chrono>
#include <cstdio>
#include <functional>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/core/sched_wait.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/pthread.h"
#include "runtime/libc/pthread_state.h"
#include "runtime/libc/time.h"

namespace vh {

namespace {

// These are Darwin's error numbers, which the guest was built against. They differ from other
// hosts' values (EAGAIN is 35 here but 11 on Linux), so the host's errno macros cannot stand in
// for them.
constexpr uint32_t kEdeadlk = 11, kEbusy = 16, kEagain = 35, kEtimedout = 60;
// The first word of a mutex in guest memory. A statically initialised mutex never passes through
// init, so this word is the sole sign of its kind when it is first used.
constexpr uint32_t kMutexSignature = 0x32AAABA7;
constexpr uint32_t kErrorCheckSignature = 0x32AAABA1;
constexpr uint32_t kRecursiveSignature = 0x32AAABA2;
// Mach calls return these codes directly and leave errno alone, unlike the POSIX semaphores
// further down.
constexpr uint32_t kKernSuccess = 0, kKernInvalidArgument = 4, kKernOperationTimedOut = 49;
constexpr uint32_t kOCreat = 0x200, kOExcl = 0x800;
// Read as a signed int this is -1, so the one value serves both as the failed handle of sem_open
// and as the failure result of the other sem_ calls.
constexpr uint32_t kSemFailed = 0xFFFFFFFF;

uint32_t self_id(const Environment& env) { return sched_current_thread_id(env); }

// Seconds since 1970 on the host's wall clock; 0 for a clock set earlier.
double wall_seconds() {
  double s = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  return s > 0 ? s : 0;
}

// ---- mutexes

// The record of a mutex, made on first use with the kind its signature word names.
PthreadMutexState& mutex_record(Environment& env, GuestAddr mutex) {
  auto& table = libc_pthread_state(env).mutexes;
  // The signature is read just once per record. After that the table entry alone decides the kind,
  // whatever the guest's memory says.
  if (auto it = table.find(mutex); it != table.end()) return it->second;
  PthreadMutexState r;
  uint32_t signature = env.mem().read_u32(mutex);
  // An unrecognised word, zero included, gives a Normal mutex and not an error.
  r.kind = signature == kErrorCheckSignature ? MutexKind::ErrorCheck
           : signature == kRecursiveSignature ? MutexKind::Recursive
                                              : MutexKind::Normal;
  return table.emplace(mutex, r).first->second;
}

// Takes the mutex without looking at its present state, so callers must first have established
// that it is free. The count is a parameter because a condition wait has to give back a recursive
// hold at its former depth.
void acquire(PthreadMutexState& r, uint32_t owner, uint32_t count) {
  r.locked = true;
  r.owner = owner;
  r.count = count;
}

// Drops the hold at any depth. The owner field keeps its old value, so owner means something only
// while locked is true.
void release_completely(PthreadMutexState& r) {
  r.locked = false;
  r.count = 0;
}

// Serves as a wait predicate, so it looks the mutex up without creating a record. A missing record
// counts as free, which lets a waiter go on when the mutex was destroyed while it slept.
bool mutex_free(Environment& env, GuestAddr mutex) {
  auto& table = libc_pthread_state(env).mutexes;
  auto it = table.find(mutex);
  return it == table.end() || !it->second.locked;
}

uint32_t _pthread_mutex_init(Environment& env, GuestAddr mutex, GuestAddr attr) {
  PthreadState& st = libc_pthread_state(env);
  PthreadMutexState r;
  // A null attr and an attr with no table entry both leave the default kind and ceiling.
  if (auto it = attr ? st.mutex_attrs.find(attr) : st.mutex_attrs.end(); it != st.mutex_attrs.end()) {
    r.kind = it->second.kind;
    r.prioceiling = it->second.prioceiling;
  }
  // The plain signature is written for every kind, so a recursive or error-checking kind chosen
  // through attributes is kept only in the table record.
  env.mem().write_u32(mutex, kMutexSignature);
  // Assignment replaces any earlier record at this address, including a locked one.
  st.mutexes[mutex] = r;
  return 0;
}

uint32_t _pthread_mutex_destroy(Environment& env, GuestAddr mutex) {
  auto& table = libc_pthread_state(env).mutexes;
  auto it = table.find(mutex);
  // A statically initialised mutex that was never used has no record, and destroying it succeeds.
  if (it == table.end()) return 0;
  if (it->second.locked) return kEbusy;
  table.erase(it);
  return 0;
}

// Takes the mutex, waiting while another thread holds it. Nothing is registered before the wait,
// so a repeated run simply tests the state afresh.
std::optional<uint32_t> _pthread_mutex_lock(Environment& env, GuestAddr mutex) {
  PthreadMutexState& r = mutex_record(env, mutex);
  uint32_t self = self_id(env);
  // The holder asking again would wait for itself, so the kind decides: ErrorCheck reports it,
  // Recursive deepens the hold, and Normal stops the guest with a message instead of hanging.
  if (r.locked && r.owner == self) {
    switch (r.kind) {
      case MutexKind::ErrorCheck: return kEdeadlk;
      case MutexKind::Recursive: r.count++; return 0;
      case MutexKind::Normal:
        env_guest_crash(env, "pthread_mutex_lock: deadlock, mutex " + hex_text(mutex) + " is already held by this thread");
    }
  }
  if (r.locked) {
    // The predicate captures the mutex's address, not the reference r, which may no longer be
    // valid once other threads have run.
    if (!sched_block_until(env, "a pthread mutex", [mutex](Environment& e) { return mutex_free(e, mutex); }))
      return std::nullopt;
    // Other threads ran meanwhile: the table may have moved or lost the record.
    acquire(mutex_record(env, mutex), self, 1);
    return 0;
  }
  acquire(r, self, 1);
  return 0;
}

// Never waits. The holder's own second attempt succeeds for a Recursive mutex alone; for the other
// kinds it gets EBUSY, not the EDEADLK or crash of the lock call.
uint32_t _pthread_mutex_trylock(Environment& env, GuestAddr mutex) {
  PthreadMutexState& r = mutex_record(env, mutex);
  uint32_t self = self_id(env);
  if (!r.locked) {
    acquire(r, self, 1);
    return 0;
  }
  if (r.owner == self && r.kind == MutexKind::Recursive) {
    r.count++;
    return 0;
  }
  return kEbusy;
}

uint32_t _pthread_mutex_unlock(Environment& env, GuestAddr mutex) {
  PthreadMutexState& r = mutex_record(env, mutex);
  if (r.locked && r.owner == self_id(env)) {
    // The depth before the decrement decides. A recursive mutex held twice goes from 2 to 1 and
    // stays locked; the next unlock sees 1, counts down to 0 and frees it.
    uint32_t before = r.count;
    if (r.count) r.count--;
    if (before < 2) r.locked = false;
    return 0;
  }
  // Reached when the mutex is unlocked or held by another thread. The Recursive and ErrorCheck
  // kinds refuse with EPERM, while a Normal mutex does not check its owner and is simply released.
  if (r.kind != MutexKind::Normal) return kEperm;
  release_completely(r);
  return 0;
}

// Indexing creates a default entry for an unknown attr, so the setters and getters below work
// without a preceding init and the getters then report the defaults.
MutexAttrState& mutex_attr(Environment& env, GuestAddr attr) { return libc_pthread_state(env).mutex_attrs[attr]; }

// Priority ceilings are stored, never applied: the threads take turns on one emulator thread.
bool valid_ceiling(int32_t ceiling) { return ceiling >= -999 && ceiling <= 999; }

uint32_t _pthread_mutexattr_init(Environment& env, GuestAddr attr) {
  libc_pthread_state(env).mutex_attrs[attr] = MutexAttrState{};
  return 0;
}

uint32_t _pthread_mutexattr_destroy(Environment& env, GuestAddr attr) {
  libc_pthread_state(env).mutex_attrs.erase(attr);
  return 0;
}

uint32_t _pthread_mutexattr_settype(Environment& env, GuestAddr attr, uint32_t type) {
  // The bound keeps the cast below within the three kinds. It relies on MutexKind being numbered
  // like the guest's types: 0 normal, 1 error-checking, 2 recursive.
  if (type > 2) return kEinval;
  mutex_attr(env, attr).kind = MutexKind(type);
  return 0;
}

uint32_t _pthread_mutexattr_gettype(Environment& env, GuestAddr attr, GuestAddr out) {
  env_memory(env).write_u32(out, uint32_t(mutex_attr(env, attr).kind));
  return 0;
}

uint32_t _pthread_mutexattr_setpshared(Environment& env, GuestAddr attr, uint32_t pshared) {
  // On Darwin 1 is process-shared and 2 is process-private. Zero is neither and is refused.
  if (pshared != 1 && pshared != 2) return kEinval;
  mutex_attr(env, attr).pshared = pshared;
  return 0;
}

uint32_t _pthread_mutexattr_getpshared(Environment& env, GuestAddr attr, GuestAddr out) {
  env_memory(env).write_u32(out, mutex_attr(env, attr).pshared);
  return 0;
}

uint32_t _pthread_mutexattr_setprotocol(Environment& env, GuestAddr attr, uint32_t protocol) {
  if (protocol > 2) return kEinval;
  // Kept for the getter alone: _pthread_mutex_init copies the kind and the ceiling from the
  // attributes, but not the protocol.
  mutex_attr(env, attr).protocol = protocol;
  return 0;
}

uint32_t _pthread_mutexattr_getprotocol(Environment& env, GuestAddr attr, GuestAddr out) {
  env_memory(env).write_u32(out, mutex_attr(env, attr).protocol);
  return 0;
}

uint32_t _pthread_mutexattr_setprioceiling(Environment& env, GuestAddr attr, int32_t ceiling) {
  if (!valid_ceiling(ceiling)) return kEinval;
  mutex_attr(env, attr).prioceiling = ceiling;
  return 0;
}

uint32_t _pthread_mutexattr_getprioceiling(Environment& env, GuestAddr attr, GuestAddr out) {
  env_memory(env).write_u32(out, uint32_t(mutex_attr(env, attr).prioceiling));
  return 0;
}

uint32_t _pthread_mutex_getprioceiling(Environment& env, GuestAddr mutex, GuestAddr out) {
  // Goes through mutex_record, so asking about a statically initialised mutex creates its record.
  env_memory(env).write_u32(out, uint32_t(mutex_record(env, mutex).prioceiling));
  return 0;
}

// Sets the ceiling and reports the one it replaces.
uint32_t _pthread_mutex_setprioceiling(Environment& env, GuestAddr mutex, int32_t ceiling, GuestAddr old_out) {
  if (!valid_ceiling(ceiling)) return kEinval;
  PthreadMutexState& r = mutex_record(env, mutex);
  // The old ceiling must be written out before the next line overwrites it. A null old_out means
  // the caller does not want it.
  if (old_out) env_memory(env).write_u32(old_out, uint32_t(r.prioceiling));
  r.prioceiling = ceiling;
  return 0;
}

// Condition-variable and read-write-lock attributes hold only the process-shared setting;
// init and destroy both return it to private.
uint32_t _pthread_sync_attr_reset(Environment& env, GuestAddr attr) {
  libc_pthread_state(env).attr_pshared.erase(attr);
  return 0;
}

uint32_t _pthread_sync_attr_setpshared(Environment& env, GuestAddr attr, uint32_t pshared) {
  if (pshared != 1 && pshared != 2) return kEinval;
  auto& table = libc_pthread_state(env).attr_pshared;
  // Private is stored as the absence of an entry, which is also what a reset leaves, so the getter
  // reads a missing entry as 2.
  if (pshared == 2)
    table.erase(attr);
  else
    table[attr] = pshared;
  return 0;
}

uint32_t _pthread_sync_attr_getpshared(Environment& env, GuestAddr attr, GuestAddr out) {
  auto& table = libc_pthread_state(env).attr_pshared;
  auto it = table.find(attr);
  env_memory(env).write_u32(out, it == table.end() ? 2 : it->second);
  return 0;
}

// ---- read-write locks

constexpr uint32_t kRwlockSignature = 0x2DA8B3B4;

// The record of a lock, made on first use (a statically initialised lock has none before).
PthreadRwlockState& rwlock_record(Environment& env, GuestAddr lock) { return libc_pthread_state(env).rwlocks[lock]; }

// The wait predicate of readers. Only a writer keeps them out: a waiting writer is not recorded
// anywhere, so new readers can still enter ahead of it.
bool rwlock_readable(Environment& env, GuestAddr lock) {
  auto& table = libc_pthread_state(env).rwlocks;
  auto it = table.find(lock);
  return it == table.end() || !it->second.written;
}
// The wait predicate of writers: no write hold and no read hold by any thread. As for mutexes, a
// lock without a record is free.
bool rwlock_free(Environment& env, GuestAddr lock) {
  auto& table = libc_pthread_state(env).rwlocks;
  auto it = table.find(lock);
  return it == table.end() || (!it->second.written && it->second.readers.empty());
}

uint32_t _pthread_rwlock_init(Environment& env, GuestAddr lock, GuestAddr) {
  // Written for the guest's view of the lock; the functions here go by the table and do not read
  // this word back. The attributes argument is ignored.
  env.mem().write_u32(lock, kRwlockSignature);
  libc_pthread_state(env).rwlocks[lock] = PthreadRwlockState{};
  return 0;
}

uint32_t _pthread_rwlock_destroy(Environment& env, GuestAddr lock) {
  auto& table = libc_pthread_state(env).rwlocks;
  auto it = table.find(lock);
  if (it == table.end()) return 0;
  // A held lock keeps its record, since the holders' unlock calls still need it.
  if (it->second.written || !it->second.readers.empty()) return kEbusy;
  table.erase(it);
  return 0;
}

// Readers share the lock; a reader waits (yielding as a mutex's waiter does) while a writer holds
// it. The writer asking to read too would wait for itself.
std::optional<uint32_t> _pthread_rwlock_rdlock(Environment& env, GuestAddr lock) {
  const uint32_t self = self_id(env);
  PthreadRwlockState& r = rwlock_record(env, lock);
  // This test must come before the wait, because the writer would otherwise block on a hold that
  // only it can end.
  if (r.written && r.writer == self) return kEdeadlk;
  if (r.written &&
      !sched_block_until(env, "a pthread read-write lock", [lock](Environment& e) { return rwlock_readable(e, lock); }))
    return std::nullopt;
  rwlock_record(env, lock).readers[self]++;  // other threads may have run: look the record up again
  return 0;
}

// Never waits, and makes no exception for the writer itself, which gets EBUSY here where the
// blocking call gives EDEADLK.
uint32_t _pthread_rwlock_tryrdlock(Environment& env, GuestAddr lock) {
  PthreadRwlockState& r = rwlock_record(env, lock);
  if (r.written) return kEbusy;
  r.readers[self_id(env)]++;
  return 0;
}

// A writer holds the lock alone: it waits until no reader and no other writer holds it.
std::optional<uint32_t> _pthread_rwlock_wrlock(Environment& env, GuestAddr lock) {
  const uint32_t self = self_id(env);
  PthreadRwlockState& r = rwlock_record(env, lock);
  // A thread with a read hold cannot upgrade it: it would wait for its own hold to end, so it is
  // refused along with a writer that locks twice.
  if ((r.written && r.writer == self) || r.readers.count(self)) return kEdeadlk;
  if ((r.written || !r.readers.empty()) &&
      !sched_block_until(env, "a pthread read-write lock", [lock](Environment& e) { return rwlock_free(e, lock); }))
    return std::nullopt;
  // The wait may have let other threads change the table, so the record is fetched anew instead of
  // reusing r.
  PthreadRwlockState& now = rwlock_record(env, lock);
  now.written = true;
  now.writer = self;
  return 0;
}

uint32_t _pthread_rwlock_trywrlock(Environment& env, GuestAddr lock) {
  PthreadRwlockState& r = rwlock_record(env, lock);
  if (r.written || !r.readers.empty()) return kEbusy;
  r.written = true;
  r.writer = self_id(env);
  return 0;
}

// Ends the calling thread's write hold, or one of its read holds; EPERM when it holds neither.
uint32_t _pthread_rwlock_unlock(Environment& env, GuestAddr lock) {
  const uint32_t self = self_id(env);
  PthreadRwlockState& r = rwlock_record(env, lock);
  if (r.written && r.writer == self) {
    // The writer field keeps its old value, which is why each test of writer in these functions
    // also tests written.
    r.written = false;
    return 0;
  }
  auto it = r.readers.find(self);
  if (it == r.readers.end()) return kEperm;
  // A thread that locked for reading twice has a count of 2 and needs two unlocks. Its entry must
  // go at zero, because writers take an empty readers map to mean that nobody is reading.
  if (--it->second == 0) r.readers.erase(it);
  return 0;
}

// ---- condition variables

uint32_t _pthread_cond_init(Environment& env, GuestAddr cond, GuestAddr) {
  libc_pthread_state(env).conds[cond] = PthreadCondState{};
  return 0;
}

uint32_t _pthread_cond_destroy(Environment& env, GuestAddr cond) {
  auto& table = libc_pthread_state(env).conds;
  auto it = table.find(cond);
  if (it == table.end()) return 0;
  // Waiters keep their saved mutex depth in this record, so it may not be dropped while any are
  // registered, even ones already woken that have not run yet.
  if (!it->second.waiters.empty()) return kEbusy;
  table.erase(it);
  return 0;
}

// What the wait predicate needs to judge one thread's wait. The deadline is in seconds on the
// env_monotonic_seconds clock, and empty for a wait without a time limit.
struct CondWait {
  GuestAddr cond;
  GuestAddr mutex;
  uint32_t thread;
  std::optional<double> deadline;
};

// A signal, the deadline or a cancel request ends the wait, but only once the mutex is free too,
// since cond_wait takes it straight afterwards without a wait of its own. A thread whose time is
// up therefore stays blocked while another thread holds the mutex.
bool cond_wait_over(Environment& env, const CondWait& w) {
  PthreadState& st = libc_pthread_state(env);
  auto it = st.conds.find(w.cond);
  bool woken = it != st.conds.end() && it->second.woken.count(w.thread);
  bool timed_out = w.deadline && env_monotonic_seconds(env) >= *w.deadline;
  return (woken || timed_out || thread_cancel_requested(env)) && mutex_free(env, w.mutex);
}

// The wait common to the three calls. A repeated run finds its registration and only waits.
std::optional<uint32_t> cond_wait(Environment& env, GuestAddr cond, GuestAddr mutex, std::optional<double> deadline) {
  PthreadState& st = libc_pthread_state(env);
  uint32_t self = self_id(env);
  auto it = st.conds.find(cond);
  // On a repeated run the thread is already among the waiters and has given up the mutex. Going
  // through this block again would fail the ownership test and return EPERM.
  if (it == st.conds.end() || !it->second.waiters.count(self)) {
    PthreadMutexState& m = mutex_record(env, mutex);
    if (!m.locked || m.owner != self) return kEperm;
    // Indexing makes the record for a statically initialised condition variable on its first wait.
    PthreadCondState& c = st.conds[cond];
    // The numbers rise with each registration, so the lowest among the waiters marks the one that
    // has waited longest; _pthread_cond_signal chooses by it.
    c.next_sequence++;
    // The depth is saved because the wait gives up the whole hold: a recursive mutex locked three
    // times is freed now and comes back with a count of 3.
    c.waiters[self] = CondWaiter{c.next_sequence, mutex, m.count};
    // Registering and releasing happen with no wait between them, so a thread that takes the mutex
    // and signals finds this waiter in place.
    release_completely(m);
  }

  const CondWait w{cond, mutex, self, deadline};
  if (!sched_block_until(env, "a pthread condition variable", [&w](Environment& e) { return cond_wait_over(e, w); },
                         deadline))
    return std::nullopt;

  // The iterator from before the wait may be stale, so the record is searched for again.
  it = st.conds.find(cond);
  if (it == st.conds.end()) {  // destroyed and forgotten meanwhile
    // The saved depth went with the record, so the mutex is taken back at depth 1.
    acquire(mutex_record(env, mutex), self, 1);
    return 0;
  }
  PthreadCondState& c = it->second;
  uint32_t restore = 1;
  if (auto wt = c.waiters.find(self); wt != c.waiters.end()) {
    restore = wt->second.saved_count ? wt->second.saved_count : 1;
    c.waiters.erase(wt);
  }
  // Both registrations are now removed, so the thread's next wait starts afresh and is not ended
  // by this signal again.
  bool woken = c.woken.erase(self) > 0;
  acquire(mutex_record(env, mutex), self, restore);
  // A signal outranks a timeout or cancel request that arrived along with it; otherwise the wakeup
  // spent on this thread would be lost.
  if (woken) return 0;
  if (thread_cancel_requested(env)) {
    thread_exit_cancelled(env);  // with the mutex held while the handlers run
    return std::nullopt;
  }
  // With a signal and a cancel request ruled out, only the deadline can have ended the wait.
  return kEtimedout;
}

std::optional<uint32_t> _pthread_cond_wait(Environment& env, GuestAddr cond, GuestAddr mutex) {
  return cond_wait(env, cond, mutex, std::nullopt);
}

// The time's fields are signed: a negative tv_sec is a time long past (or a span below zero) and
// times out at once; a tv_nsec outside 0..999,999,999 is EINVAL before anything waits.
std::optional<uint32_t> _pthread_cond_timedwait(Environment& env, GuestAddr cond, GuestAddr mutex, GuestAddr abstime) {
  const LibcTimespec at = libc_read_timespec(env, abstime);
  if (!at.valid()) return kEinval;
  // Turns a wall-clock time into a deadline on the monotonic clock. With the wall clock at 1000.0,
  // the monotonic clock at 20.0 and abstime 1000.5, 0.5 s remain and the deadline is 20.5. A
  // repeated run works it out again from both clocks and reaches about the same deadline; a past
  // time gives 0 remaining, so the deadline is now.
  double remaining = std::max(0.0, at.total_seconds() - wall_seconds());
  return cond_wait(env, cond, mutex, env_monotonic_seconds(env) + remaining);
}

// The relative time counts from the call's first run, which a repeated run finds again.
std::optional<uint32_t> _pthread_cond_timedwait_relative_np(Environment& env, GuestAddr cond, GuestAddr mutex,
                                                            GuestAddr reltime) {
  const LibcTimespec span = libc_read_timespec(env, reltime);
  if (!span.valid()) return kEinval;
  const WaitRecord& rec = sched_wait_record(env);
  // The wait record's start, in seconds since env.start_instant, so that it can be compared with
  // env_monotonic_seconds. A call begun at 12.0 with a span of 1.5 s gets the deadline 13.5 on
  // each run; counting from the present time would push it back at every repeat.
  double began = std::chrono::duration<double>(rec.began - env.start_instant).count();
  return cond_wait(env, cond, mutex, began + std::max(0.0, span.total_seconds()));
}

uint32_t _pthread_cond_signal(Environment& env, GuestAddr cond) {
  auto& table = libc_pthread_state(env).conds;
  auto it = table.find(cond);
  // A signal with nobody waiting is not remembered, so a later wait does not see it.
  if (it == table.end()) return 0;
  PthreadCondState& c = it->second;
  const std::pair<const uint32_t, CondWaiter>* first = nullptr;
  // Finds the longest waiter not yet woken. A woken thread stays in waiters until it runs, so
  // skipping it lets two signals in a row wake two different threads.
  for (const auto& entry : c.waiters)
    if (!c.woken.count(entry.first) && (!first || entry.second.sequence < first->second.sequence)) first = &entry;
  if (first) c.woken.insert(first->first);
  return 0;
}

// Wakes the given thread when it waits on the condition variable; no thread (0) wakes the
// longest waiter, as pthread_cond_signal does.
uint32_t _pthread_cond_signal_thread_np(Environment& env, GuestAddr cond, GuestAddr thread) {
  if (!thread) return _pthread_cond_signal(env, cond);
  auto& table = libc_pthread_state(env).conds;
  auto it = table.find(cond);
  auto id = thread_id_of(env, thread);
  // A thread that is unknown or not waiting on this condition variable is passed over, and the
  // call still returns 0.
  if (it != table.end() && id && it->second.waiters.count(*id)) it->second.woken.insert(*id);
  return 0;
}

uint32_t _pthread_cond_broadcast(Environment& env, GuestAddr cond) {
  auto& table = libc_pthread_state(env).conds;
  auto it = table.find(cond);
  if (it == table.end()) return 0;
  // Inserting a thread that is already woken changes nothing. The woken threads still leave one at
  // a time, as each must find the mutex free.
  for (const auto& entry : it->second.waiters) it->second.woken.insert(entry.first);
  return 0;
}

// The first call runs the routine. A call from inside it returns at once; a call from another
// thread waits until the routine has returned, so it never sees the routine's work half done.
std::optional<uint32_t> _pthread_once(Environment& env, GuestAddr once, GuestAddr routine) {
  auto& table = libc_pthread_state(env).once;
  uint32_t self = self_id(env);
  // The entry, with this thread as runner, exists before the routine starts, so a call made during
  // the routine finds it and does not start the routine again. The state is kept under the address
  // of the guest's once control, whose contents are not read.
  auto [it, fresh] = table.try_emplace(once, OnceEntry{self, false});
  if (!fresh) {
    if (it->second.done || it->second.runner == self) return 0;
    auto done = [once](Environment& e) { return libc_pthread_state(e).once.at(once).done; };
    if (!sched_block_until(env, "pthread_once", done)) return std::nullopt;
    return 0;
  }
  env_call_guest(env, routine, {});
  // Looked up afresh, since the routine is guest code and may have added entries to the table.
  // Setting done lets the waiting threads go on.
  libc_pthread_state(env).once[once].done = true;
  return 0;
}

// ---- Mach semaphores

int64_t* mach_semaphore(Environment& env, uint32_t name) {
  auto& table = libc_pthread_state(env).mach_semaphores;
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

// The task and policy arguments are ignored. The semaphore exists as a count under a new port
// name, which the guest receives through out.
uint32_t _semaphore_create(Environment& env, uint32_t, GuestAddr out, uint32_t, int32_t value) {
  uint32_t name = libc_next_mach_port_name(env);
  libc_pthread_state(env).mach_semaphores[name] = value;
  env.mem().write_u32(out, name);
  return kKernSuccess;
}

uint32_t _semaphore_destroy(Environment& env, uint32_t, uint32_t name) {
  // Erase returns the number of entries removed, so a second destroy of the same name reports an
  // invalid argument.
  return libc_pthread_state(env).mach_semaphores.erase(name) ? kKernSuccess : kKernInvalidArgument;
}

uint32_t _semaphore_signal(Environment& env, uint32_t name) {
  auto count = mach_semaphore(env, name);
  if (!count) return kKernInvalidArgument;
  ++*count;
  return kKernSuccess;
}

uint32_t _semaphore_signal_all(Environment& env, uint32_t name) {
  auto count = mach_semaphore(env, name);
  if (!count) return kKernInvalidArgument;
  if (*count < 0) *count = 0;
  return kKernSuccess;
}

// Gone, or with a unit to take.
bool semaphore_ready(Environment& env, uint32_t name) {
  auto count = mach_semaphore(env, name);
  return !count || *count >= 1;
}

std::optional<uint32_t> _semaphore_wait(Environment& env, uint32_t name) {
  if (!mach_semaphore(env, name)) return kKernInvalidArgument;
  if (!sched_block_until(env, "a mach semaphore", [name](Environment& e) { return semaphore_ready(e, name); }))
    return std::nullopt;
  if (auto count = mach_semaphore(env, name)) --*count;
  return kKernSuccess;
}

std::optional<uint32_t> _semaphore_timedwait(Environment& env, uint32_t name, uint32_t seconds, int32_t nanoseconds) {
  if (!mach_semaphore(env, name)) return kKernInvalidArgument;
  auto& deadlines = libc_pthread_state(env).semaphore_deadlines;
  const std::pair<uint32_t, uint32_t> key{self_id(env), name};
  // The deadline is stored per thread and semaphore, so a repeated run finds the first run's value
  // and does not start the timeout over.
  auto [it, fresh] = deadlines.try_emplace(key, 0.0);
  // At 5.0 s, a timeout of 2 seconds and 500,000,000 nanoseconds gives 7.5. Zero or negative
  // nanoseconds add nothing.
  if (fresh) it->second = env_monotonic_seconds(env) + seconds + (nanoseconds > 0 ? nanoseconds / 1e9 : 0.0);
  const double deadline = it->second;
  auto ready = [name, deadline](Environment& e) {
    return semaphore_ready(e, name) || env_monotonic_seconds(e) >= deadline;
  };
  if (!sched_block_until(env, "a mach semaphore with timeout", ready, deadline)) return std::nullopt;
  // Without this, the thread's next timed wait on the same semaphore would pick up the old
  // deadline and could time out at once.
  libc_pthread_state(env).semaphore_deadlines.erase(key);
  auto count = mach_semaphore(env, name);
  // The predicate does not say why it ended, so the count is tested again. A unit that is there at
  // the deadline is still taken, and the call succeeds.
  if (count && *count >= 1) {
    --*count;
    return kKernSuccess;
  }
  return kKernOperationTimedOut;
}

// ---- named POSIX semaphores

int64_t* sem_count(Environment& env, GuestAddr handle) {
  auto& table = libc_pthread_state(env).sem_counts;
  auto it = table.find(handle);
  return it == table.end() ? nullptr : &it->second;
}

uint32_t sem_fail(Environment& env, uint32_t error) {
  libc_set_errno(env, error);
  return kSemFailed;
}

uint32_t _sem_open(Environment& env, GuestAddr name, uint32_t oflag, uint32_t, uint32_t value) {
  PthreadState& st = libc_pthread_state(env);
  std::string key(env.mem().cstr_bytes(name));
  if (auto it = st.sem_names.find(key); it != st.sem_names.end()) {
    // Both bits must be set, 0x200 | 0x800 = 0xA00, for an existing name to be an error. With
    // 0x200 alone the existing semaphore is returned and the initial value ignored.
    if ((oflag & (kOCreat | kOExcl)) == (kOCreat | kOExcl)) return sem_fail(env, kEexist);
    return it->second;
  }
  if (!(oflag & kOCreat)) return sem_fail(env, kEnoent);
  // The four bytes give the handle an address of its own in the guest's heap. The count itself is
  // kept in sem_counts and not in those bytes.
  GuestAddr handle = env.heap.alloc(4);
  st.sem_counts[handle] = value;
  st.sem_names[key] = handle;
  return handle;
}

// Checks the handle and keeps the count, because every open of the same name shares one handle and
// others may still be using it.
uint32_t _sem_close(Environment& env, GuestAddr handle) { return sem_count(env, handle) ? 0 : sem_fail(env, kEinval); }

uint32_t _sem_unlink(Environment& env, GuestAddr name) {
  // Removes the name alone. Existing handles go on working, and a later sem_open that creates the
  // same name gets a new, separate semaphore.
  return libc_pthread_state(env).sem_names.erase(std::string(env.mem().cstr_bytes(name))) ? 0 : sem_fail(env, kEnoent);
}

uint32_t _sem_post(Environment& env, GuestAddr handle) {
  int64_t* count = sem_count(env, handle);
  if (!count) return sem_fail(env, kEinval);
  ++*count;
  return 0;
}

std::optional<uint32_t> _sem_wait(Environment& env, GuestAddr handle) {
  if (!sem_count(env, handle)) return sem_fail(env, kEinval);
  // The lookup is dereferenced without a null test here and after the wait. That relies on
  // sem_counts entries not being erased, which holds for close and unlink above; erasing them
  // would need a test in both places.
  if (!sched_block_until(env, "a POSIX semaphore", [handle](Environment& e) { return *sem_count(e, handle) >= 1; }))
    return std::nullopt;
  --*sem_count(env, handle);
  return 0;
}

uint32_t _sem_trywait(Environment& env, GuestAddr handle) {
  int64_t* count = sem_count(env, handle);
  if (!count) return sem_fail(env, kEinval);
  // EAGAIN tells the guest that the semaphore is valid but has no unit, as distinct from EINVAL
  // for a bad handle.
  if (*count < 1) return sem_fail(env, kEagain);
  --*count;
  return 0;
}

// Unnamed semaphores do not exist on the device: sem_init, sem_destroy and sem_getvalue fail
// with ENOSYS (78), and apps use named ones or dispatch semaphores.
int32_t _sem_unnamed(Environment& env) {
  libc_set_errno(env, 78);
  return -1;
}

// ---- atomics: a host call runs to its end before another guest thread runs, so each
// read-modify-write is atomic for the guest, and every barrier is implied.

uint32_t _OSAtomicAdd32(Environment& env, uint32_t amount, GuestAddr address) {
  uint32_t v = env.mem().read_u32(address) + amount;
  env.mem().write_u32(address, v);
  return v;
}

uint64_t _OSAtomicAdd64(Environment& env, uint64_t amount, GuestAddr address) {
  uint64_t v = env.mem().read_u64(address) + amount;
  env.mem().write_u64(address, v);
  return v;
}

uint32_t _OSAtomicIncrement32(Environment& env, GuestAddr address) { return _OSAtomicAdd32(env, 1, address); }
// Adding 0xFFFFFFFF is subtracting 1 modulo 2^32: 5 becomes 4, and 0 becomes 0xFFFFFFFF.
uint32_t _OSAtomicDecrement32(Environment& env, GuestAddr address) { return _OSAtomicAdd32(env, ~0u, address); }

// The bitwise operations: the new value, or the old one for the Orig forms.
template <class Op, bool kOriginal>
uint32_t atomic_bits(Environment& env, uint32_t mask, GuestAddr address) {
  const uint32_t old = env.mem().read_u32(address), v = Op{}(old, mask);
  env.mem().write_u32(address, v);
  return kOriginal ? old : v;
}
// These are already function pointers, so the table passes them to host_fn without the & that the
// plain functions take.
constexpr auto _OSAtomicOr32 = &atomic_bits<std::bit_or<uint32_t>, false>;
constexpr auto _OSAtomicOr32Orig = &atomic_bits<std::bit_or<uint32_t>, true>;
constexpr auto _OSAtomicAnd32 = &atomic_bits<std::bit_and<uint32_t>, false>;
constexpr auto _OSAtomicAnd32Orig = &atomic_bits<std::bit_and<uint32_t>, true>;
constexpr auto _OSAtomicXor32 = &atomic_bits<std::bit_xor<uint32_t>, false>;
constexpr auto _OSAtomicXor32Orig = &atomic_bits<std::bit_xor<uint32_t>, true>;

// The lock-free LIFO queue: the head's first word is the newest element, each element's word at
// offset the one before it.
void _OSAtomicEnqueue(Environment& env, GuestAddr head, GuestAddr element, uint32_t offset) {
  // The old head must be saved in the element before the head is overwritten. With A at the head,
  // adding B at offset 4 writes A to B+4 and then B to the head.
  env.mem().write_u32(element + offset, env.mem().read_u32(head));
  env.mem().write_u32(head, element);
}
GuestAddr _OSAtomicDequeue(Environment& env, GuestAddr head, uint32_t offset) {
  const GuestAddr element = env.mem().read_u32(head);
  // An empty queue has a zero head: it is left as it is and the caller gets null. Following the
  // link in that case would read from address 0 + offset.
  if (element) env.mem().write_u32(head, env.mem().read_u32(element + offset));
  return element;
}

// Returns 1 when the swap was made. On a mismatch it returns 0 and memory is not written.
uint32_t _OSAtomicCompareAndSwap32(Environment& env, uint32_t old_value, uint32_t new_value, GuestAddr address) {
  if (env.mem().read_u32(address) != old_value) return 0;
  env.mem().write_u32(address, new_value);
  return 1;
}

uint32_t _OSAtomicCompareAndSwap64(Environment& env, uint64_t old_value, uint64_t new_value, GuestAddr address) {
  if (env.mem().read_u64(address) != old_value) return 0;
  env.mem().write_u64(address, new_value);
  return 1;
}

// Maps the guest's symbol names to their host functions. Several names may share one function:
// each Barrier form is its plain form, and the condition-variable and read-write-lock attributes
// use the same calls. The Long and Ptr swaps go to the 32-bit version because both types are four
// bytes wide in this guest.
constexpr HostFunctionEntry kSyncTable[] = {
    {"_pthread_mutex_init", host_fn<&_pthread_mutex_init>},
    {"_pthread_mutex_destroy", host_fn<&_pthread_mutex_destroy>},
    {"_pthread_mutex_lock", host_fn<&_pthread_mutex_lock>},
    {"_pthread_mutex_trylock", host_fn<&_pthread_mutex_trylock>},
    {"_pthread_mutex_unlock", host_fn<&_pthread_mutex_unlock>},
    {"_pthread_mutexattr_init", host_fn<&_pthread_mutexattr_init>},
    {"_pthread_mutexattr_destroy", host_fn<&_pthread_mutexattr_destroy>},
    {"_pthread_mutexattr_settype", host_fn<&_pthread_mutexattr_settype>},
    {"_pthread_mutexattr_gettype", host_fn<&_pthread_mutexattr_gettype>},
    {"_pthread_mutexattr_setpshared", host_fn<&_pthread_mutexattr_setpshared>},
    {"_pthread_mutexattr_getpshared", host_fn<&_pthread_mutexattr_getpshared>},
    {"_pthread_mutexattr_setprotocol", host_fn<&_pthread_mutexattr_setprotocol>},
    {"_pthread_mutexattr_getprotocol", host_fn<&_pthread_mutexattr_getprotocol>},
    {"_pthread_mutexattr_setprioceiling", host_fn<&_pthread_mutexattr_setprioceiling>},
    {"_pthread_mutexattr_getprioceiling", host_fn<&_pthread_mutexattr_getprioceiling>},
    {"_pthread_mutex_setprioceiling", host_fn<&_pthread_mutex_setprioceiling>},
    {"_pthread_mutex_getprioceiling", host_fn<&_pthread_mutex_getprioceiling>},
    {"_pthread_cond_signal_thread_np", host_fn<&_pthread_cond_signal_thread_np>},
    {"_pthread_cond_init", host_fn<&_pthread_cond_init>},
    {"_pthread_cond_destroy", host_fn<&_pthread_cond_destroy>},
    {"_pthread_cond_wait", host_fn<&_pthread_cond_wait>},
    {"_pthread_cond_timedwait", host_fn<&_pthread_cond_timedwait>},
    {"_pthread_cond_timedwait_relative_np", host_fn<&_pthread_cond_timedwait_relative_np>},
    {"_pthread_cond_signal", host_fn<&_pthread_cond_signal>},
    {"_pthread_cond_broadcast", host_fn<&_pthread_cond_broadcast>},
    {"_pthread_condattr_init", host_fn<&_pthread_sync_attr_reset>},
    {"_pthread_condattr_destroy", host_fn<&_pthread_sync_attr_reset>},
    {"_pthread_condattr_setpshared", host_fn<&_pthread_sync_attr_setpshared>},
    {"_pthread_condattr_getpshared", host_fn<&_pthread_sync_attr_getpshared>},
    {"_pthread_once", host_fn<&_pthread_once>},
    {"_pthread_rwlock_init", host_fn<&_pthread_rwlock_init>},
    {"_pthread_rwlock_destroy", host_fn<&_pthread_rwlock_destroy>},
    {"_pthread_rwlock_rdlock", host_fn<&_pthread_rwlock_rdlock>},
    {"_pthread_rwlock_tryrdlock", host_fn<&_pthread_rwlock_tryrdlock>},
    {"_pthread_rwlock_wrlock", host_fn<&_pthread_rwlock_wrlock>},
    {"_pthread_rwlock_trywrlock", host_fn<&_pthread_rwlock_trywrlock>},
    {"_pthread_rwlock_unlock", host_fn<&_pthread_rwlock_unlock>},
    {"_pthread_rwlockattr_init", host_fn<&_pthread_sync_attr_reset>},
    {"_pthread_rwlockattr_destroy", host_fn<&_pthread_sync_attr_reset>},
    {"_pthread_rwlockattr_setpshared", host_fn<&_pthread_sync_attr_setpshared>},
    {"_pthread_rwlockattr_getpshared", host_fn<&_pthread_sync_attr_getpshared>},
    {"_semaphore_create", host_fn<&_semaphore_create>},
    {"_semaphore_destroy", host_fn<&_semaphore_destroy>},
    {"_semaphore_signal", host_fn<&_semaphore_signal>},
    {"_semaphore_signal_all", host_fn<&_semaphore_signal_all>},
    {"_semaphore_wait", host_fn<&_semaphore_wait>},
    {"_semaphore_timedwait", host_fn<&_semaphore_timedwait>},
    {"_sem_open", host_fn<&_sem_open>},
    {"_sem_init", host_fn<&_sem_unnamed>},
    {"_sem_destroy", host_fn<&_sem_unnamed>},
    {"_sem_getvalue", host_fn<&_sem_unnamed>},
    {"_sem_close", host_fn<&_sem_close>},
    {"_sem_unlink", host_fn<&_sem_unlink>},
    {"_sem_post", host_fn<&_sem_post>},
    {"_sem_wait", host_fn<&_sem_wait>},
    {"_sem_trywait", host_fn<&_sem_trywait>},
    {"_OSAtomicAdd32", host_fn<&_OSAtomicAdd32>},
    {"_OSAtomicAdd32Barrier", host_fn<&_OSAtomicAdd32>},
    {"_OSAtomicAdd64", host_fn<&_OSAtomicAdd64>},
    {"_OSAtomicAdd64Barrier", host_fn<&_OSAtomicAdd64>},
    {"_OSAtomicIncrement32", host_fn<&_OSAtomicIncrement32>},
    {"_OSAtomicIncrement32Barrier", host_fn<&_OSAtomicIncrement32>},
    {"_OSAtomicDecrement32", host_fn<&_OSAtomicDecrement32>},
    {"_OSAtomicDecrement32Barrier", host_fn<&_OSAtomicDecrement32>},
    {"_OSAtomicOr32", host_fn<_OSAtomicOr32>},
    {"_OSAtomicOr32Barrier", host_fn<_OSAtomicOr32>},
    {"_OSAtomicOr32Orig", host_fn<_OSAtomicOr32Orig>},
    {"_OSAtomicOr32OrigBarrier", host_fn<_OSAtomicOr32Orig>},
    {"_OSAtomicAnd32", host_fn<_OSAtomicAnd32>},
    {"_OSAtomicAnd32Barrier", host_fn<_OSAtomicAnd32>},
    {"_OSAtomicAnd32Orig", host_fn<_OSAtomicAnd32Orig>},
    {"_OSAtomicAnd32OrigBarrier", host_fn<_OSAtomicAnd32Orig>},
    {"_OSAtomicXor32", host_fn<_OSAtomicXor32>},
    {"_OSAtomicXor32Barrier", host_fn<_OSAtomicXor32>},
    {"_OSAtomicXor32Orig", host_fn<_OSAtomicXor32Orig>},
    {"_OSAtomicXor32OrigBarrier", host_fn<_OSAtomicXor32Orig>},
    {"_OSAtomicCompareAndSwapLong", host_fn<&_OSAtomicCompareAndSwap32>},
    {"_OSAtomicCompareAndSwapLongBarrier", host_fn<&_OSAtomicCompareAndSwap32>},
    {"_OSAtomicEnqueue", host_fn<&_OSAtomicEnqueue>},
    {"_OSAtomicDequeue", host_fn<&_OSAtomicDequeue>},
    {"_OSAtomicCompareAndSwap32", host_fn<&_OSAtomicCompareAndSwap32>},
    {"_OSAtomicCompareAndSwap32Barrier", host_fn<&_OSAtomicCompareAndSwap32>},
    {"_OSAtomicCompareAndSwapInt", host_fn<&_OSAtomicCompareAndSwap32>},
    {"_OSAtomicCompareAndSwapIntBarrier", host_fn<&_OSAtomicCompareAndSwap32>},
    {"_OSAtomicCompareAndSwapPtr", host_fn<&_OSAtomicCompareAndSwap32>},
    {"_OSAtomicCompareAndSwapPtrBarrier", host_fn<&_OSAtomicCompareAndSwap32>},
    {"_OSAtomicCompareAndSwap64", host_fn<&_OSAtomicCompareAndSwap64>},
    {"_OSAtomicCompareAndSwap64Barrier", host_fn<&_OSAtomicCompareAndSwap64>},
    {"_OSMemoryBarrier", &host_stub_nothing},
};

}  // namespace

// The span refers to a constant table with static storage, so it stays valid for the whole run and
// callers need not copy it.
std::span<const HostFunctionEntry> libc_sync_functions() { return kSyncTable; }

}  // namespace vh
