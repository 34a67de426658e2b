// The threads library's part of the process state: the tables behind pthreads, their attributes,
// Mach thread ports, mutexes, condition variables, once-routines, semaphores and stream locks.
// Everything is host bookkeeping keyed by guest addresses or thread ids (0 for the main thread,
// the scheduler's ids from 1 for the others); guest lock objects hold none of it. Only the
// emulator thread touches these tables, so no host lock guards them.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

// The values of PTHREAD_MUTEX_NORMAL, _ERRORCHECK and _RECURSIVE.
enum class MutexKind : uint32_t { Normal = 0, ErrorCheck = 1, Recursive = 2 };

struct PthreadMutexState {
  bool locked = false;
  uint32_t owner = 0;  // meaningful while locked; keeps its last value after a release
  MutexKind kind = MutexKind::Normal;
  uint32_t count = 0;  // 1 after the first acquisition, +1 per recursive relock, 0 when released
  int32_t prioceiling = 0;
};

// One thread waiting on a condition variable.
struct CondWaiter {
  uint64_t sequence = 0;  // order of registration: a signal wakes the smallest
  GuestAddr mutex = 0;
  uint32_t saved_count = 0;  // the mutex's recursion count when the wait began
};

struct PthreadCondState {
  std::map<uint32_t, CondWaiter> waiters;  // by thread id
  std::unordered_set<uint32_t> woken;      // released by a signal or broadcast, not yet resumed
  uint64_t next_sequence = 0;
};

// A read-write lock: any number of readers, or one writer. Readers are counted per thread, so
// an unlock knows which kind of hold it ends.
struct PthreadRwlockState {
  std::map<uint32_t, uint32_t> readers;  // thread id -> read holds
  bool written = false;
  uint32_t writer = 0;  // meaningful while written
};

// A pthread_attr_t's settings; nothing is written into the guest object.
struct PthreadAttrState {
  uint32_t stack_top = 0;  // exclusive top of a stack the caller supplies; 0 for none
  uint32_t stack_size = 0x80000;
  uint32_t policy = 1;     // SCHED_OTHER; stored unchecked
  uint32_t priority = 31;  // sched_priority
  uint32_t guard_size = 4096;
  bool detached = false;
};

// A pthread_mutexattr_t's settings: the type, PTHREAD_PRIO_NONE/INHERIT/PROTECT, the priority
// ceiling and PTHREAD_PROCESS_SHARED (1) or _PRIVATE (2).
struct MutexAttrState {
  MutexKind kind = MutexKind::Normal;
  uint32_t protocol = 0;
  int32_t prioceiling = 0;
  uint32_t pshared = 2;
};

// A running thread's scheduling: SCHED_OTHER (1) at priority 31 until pthread_setschedparam.
struct SchedSettings {
  uint32_t policy = 1;
  uint32_t priority = 31;
};

// Darwin's values: state 1 enabled, 0 disabled; type 2 deferred, 0 asynchronous.
struct CancelSettings {
  uint32_t state = 1;
  uint32_t type = 2;
};

// A once-routine that has been started: who runs it, and whether it has returned.
struct OnceEntry {
  uint32_t runner = 0;
  bool done = false;
};

// A stream lock (flockfile): recursive per thread.
struct FileLockEntry {
  uint32_t owner = 0;
  uint32_t count = 0;
};

struct PthreadState {
  // Threads: the PthreadRecord of each thread id and back, and the cell pthread_self reads.
  std::unordered_map<uint32_t, GuestAddr> handle_of;
  std::unordered_map<GuestAddr, uint32_t> thread_of;
  GuestAddr self_cell = 0;
  GuestAddr return_address = 0;  // the trampoline the start routines of pthread_create return to
  // Records of threads that are gone, oldest first, handed to later threads once enough wait, so
  // that a pthread_t does not name a new thread right after its own thread went.
  std::deque<GuestAddr> free_records;
  // Stacks taken from the guest heap for threads asking more than a stack slot, by thread id.
  std::unordered_map<uint32_t, GuestAddr> heap_stacks;
  // Thread-specific data: the destructor of each live key (numbers 1, 2, 3 ... in order of
  // creation, never handed out again, so a deleted key keeps nothing); values by
  // (thread id << 32 | key).
  std::unordered_map<uint32_t, GuestAddr> key_destructors;
  uint32_t keys_created = 0;
  std::unordered_map<uint64_t, uint32_t> specific;
  std::unordered_map<uint32_t, std::vector<uint32_t>> specific_keys;  // keys each secondary thread set
  std::unordered_map<uint32_t, CancelSettings> cancel;
  std::unordered_set<uint32_t> pending_cancel;
  std::unordered_map<uint32_t, std::string> names;
  std::unordered_map<uint32_t, SchedSettings> sched;  // threads whose scheduling was set
  uint32_t concurrency = 0;                            // the pthread_setconcurrency hint
  bool threaded = false;  // a secondary thread has had a record

  // Attributes (by pthread_attr_t address) and Mach identity.
  std::unordered_map<GuestAddr, PthreadAttrState> attrs;
  std::unordered_map<GuestAddr, uint32_t> inherit_sched;
  std::unordered_map<uint32_t, uint32_t> thread_ports;  // thread id -> port name
  uint32_t last_port_name = 0;

  // Mutexes, their attributes (the type alone), condition variables and once-routines.
  std::unordered_map<GuestAddr, PthreadMutexState> mutexes;
  std::unordered_map<GuestAddr, MutexAttrState> mutex_attrs;
  // The process-shared setting of condition-variable and read-write-lock attributes set to other
  // than PTHREAD_PROCESS_PRIVATE.
  std::unordered_map<GuestAddr, uint32_t> attr_pshared;
  std::unordered_map<GuestAddr, PthreadCondState> conds;
  std::unordered_map<GuestAddr, OnceEntry> once;
  std::unordered_map<GuestAddr, PthreadRwlockState> rwlocks;

  // Mach semaphores by port name, and the first-run deadline of each (thread id, name) timed wait.
  std::unordered_map<uint32_t, int64_t> mach_semaphores;
  std::map<std::pair<uint32_t, uint32_t>, double> semaphore_deadlines;
  // Named POSIX semaphores: name -> handle (a 4-byte guest heap block) and handle -> count.
  std::unordered_map<std::string, GuestAddr> sem_names;
  std::unordered_map<GuestAddr, int64_t> sem_counts;

  // Stream locks by FILE address; an entry exists while a thread holds the stream.
  std::unordered_map<GuestAddr, FileLockEntry> file_locks;
};

}  // namespace vh
