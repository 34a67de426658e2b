// Guest threads and their scheduler. The main guest thread (the one that runs the app's entry
// point) owns the CPU and has no record; every other guest thread is a green thread with a
// GuestThread record, its own stack and its own copies of the per-thread values. All of them run
// on the one emulator thread: the scheduler lends the CPU to the secondary threads in turns of at
// most 4 ms, always from the main thread (after a slice of main-thread code, every 64th host call
// once 4 ms passed, once per main run-loop pass, and while the main thread sleeps or waits).
//
// Starting a thread: sched_spawn_thread(env, entry, {arg}, thread_object, stack). The thread first
// runs in the next cycle; it ends when its entry function returns (its LR points at the
// "<thread exit>" trampoline).
//
// Per-thread values: the Environment (and each owner's state) holds the running thread's values;
// each record parks the thread's own values while it does not run. sched_swap_thread_cells
// exchanges them at the start and the end of every turn: each owner with a per-thread value
// declares its own cell type (thread_cells.h) and adds an exchange to the core's hooks (hooks.h).
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/core/thread_cells.h"

namespace vh {

struct Environment;

using SchedClock = std::chrono::steady_clock;

// Secondary-thread stacks: 510 slots of 512 KiB from 0x30000000 up to 0x3FF00000.
inline constexpr GuestAddr kThreadStackBase = 0x30000000;
inline constexpr GuestAddr kThreadStackEnd = 0x3FF00000;
inline constexpr GuestSize kThreadStackSize = 0x80000;
// The longest turn of a secondary thread, and the main thread's slice while others exist.
inline constexpr uint64_t kSchedSliceMicros = 4000;

// One secondary guest thread.
struct GuestThread {
  uint32_t id = 0;  // from 1; 0 names the main thread
  CpuContext context;  // valid while the thread does not run
  std::optional<SchedClock::time_point> wake_up;  // absent: runnable now
  uint32_t suspend_count = 0;  // above 0: no turns (thread_suspend)
  bool finished = false;
  bool detached = false;     // a finished detached record is removed
  bool given_stack = false;  // the creator's stack: never recycled
  GuestAddr stack_base = 0;
  GuestSize stack_size = 0;
  uint32_t result = 0;         // r0 when the entry function returned
  GuestAddr thread_object = 0;  // the NSThread object, released when the record goes
  std::vector<uint32_t> joiners;  // thread ids woken when this one finishes
  ThreadCells cells;
};

// A stack the creator supplies.
struct GivenStack {
  GuestAddr base = 0;
  GuestSize size = 0;
};

// The first run of a waiting host call, kept while the call is set up to run again, so that its
// re-runs keep the deadline of the first (sched_wait.h). One per thread at most.
struct WaitRecord {
  uint32_t thread_id = 0;
  uint32_t site_call = 0;   // the trampoline being dispatched
  GuestAddr site_lr = 0;    // the guest's return address and stack at the call
  GuestAddr site_sp = 0;
  SchedClock::time_point began;
  bool pending = false;     // the call yielded and will run again
};

// The scheduler's state in the Environment (besides env.threads and env.current_thread).
struct SchedulerState {
  uint32_t next_thread_id = 0;
  GuestAddr last_stack_top = 0;      // top of the last slot taken from fresh memory; 0 before
  std::vector<GuestAddr> free_stacks;  // slot bases of finished threads, reused last in first out
  GuestAddr thread_exit_addr = 0;    // the "<thread exit>" trampoline; 0 before the first thread
  bool yield_requested = false;      // set by a host function to end the running turn after it
  double thread_time = 0;            // wall seconds spent in secondary-thread turns
  // The longest turn of a secondary thread. Unit tests that need a thread to reach its end within
  // one turn, whatever the load of the machine, lengthen it.
  std::chrono::microseconds turn_length{kSchedSliceMicros};
  GuestAddr clrex_code = 0;          // the CLREX run at every thread change
  // The pthread_self cell and the pthread_t of a thread id; the pthreads module sets both, and
  // each thread change then stores the incoming thread's pthread_t in the cell.
  GuestAddr pthread_self_cell = 0;
  GuestAddr (*pthread_handle)(Environment& env, uint32_t thread_id) = nullptr;
  std::vector<WaitRecord> waits;
  // Told of every record that leaves the thread list (a join, a detach, the reaping of a detached
  // thread), before it goes: the pthreads module frees a stack it gave the thread.
  void (*thread_removed)(Environment& env, const GuestThread& thread) = nullptr;
  // The operation queues' start of ready work (set by the operation queues when they exist): every
  // main-thread wait runs it for the queues but the main queue, the main run loop's pass for all.
  void (*operation_queues_pump)(Environment& env, bool include_main_queue) = nullptr;
  // The dispatch worker pool's start of queued work, run before every cycle of turns, so that a
  // worker that blocked lets another start (set by the dispatch library when it has a pool).
  void (*dispatch_pool_pump)(Environment& env) = nullptr;
};

// Creates a thread that runs entry (bit 0: Thumb) with up to four argument words in r0-r3; a
// thread object (0 for none) and a stack of the creator's (a 512 KiB slot otherwise). Returns the
// new id. The fatal "out of guest thread stacks" when all 510 slots are taken.
uint32_t sched_spawn_thread(Environment& env, GuestAddr entry, std::span<const uint32_t> args,
                            GuestAddr thread_object = 0, std::optional<GivenStack> stack = std::nullopt);
// The 512 KiB stack slots not held by a thread that has not finished (of the 510).
uint32_t sched_free_stack_slots(const Environment& env);
// Ends the running secondary thread with a result: it never runs again and its turn ends after
// the current host call.
void sched_finish_current_thread(Environment& env, uint32_t result);
// The host function of "<thread exit>": the running secondary thread finishes with r0; reached
// on the main thread, the process ends with r0 as its status.
void sched_thread_exit(Environment& env);
// Gives every runnable secondary thread one turn; returns whether one ran. Does nothing (false)
// while a secondary thread is current.
bool sched_run_threads(Environment& env);
// Exchanges the per-thread values of record `index` with the running ones (in at the start of a
// turn, out at its end; the same exchange both ways).
enum class SwapDirection { In, Out };
void sched_swap_thread_cells(Environment& env, size_t index, SwapDirection direction);
// The earliest wake-up of the threads that are neither finished nor suspended (now for one
// without a wake-up), or none.
std::optional<SchedClock::time_point> sched_next_wakeup(const Environment& env);

// The running guest thread's id: the current record's, 0 on the main thread.
uint32_t sched_current_thread_id(const Environment& env);
// The record of a thread id, or null.
GuestThread* sched_find_thread(Environment& env, uint32_t id);
// Removes a record (a join collecting a finished thread's result) and releases its NSThread object;
// the running thread's index stays valid.
void sched_remove_thread(Environment& env, uint32_t id);
// Whether any record has not finished.
bool sched_any_unfinished(const Environment& env);

}  // namespace vh
