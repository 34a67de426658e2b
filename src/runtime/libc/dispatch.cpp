/*
 * Carries out the guest's dispatch calls on the emulator's own threads. A submitted item goes
 * through libdispatch_enqueue, which turns it into a deferred entry for the main queue, holds it
 * back on its queue, or gives it to a worker thread that returns into worker_done and continues
 * with the next item. Queues, groups, semaphores and sources are small guest objects whose real
 * records sit in host maps keyed by their address. Blocking calls keep their progress per thread,
 * because a yielded call starts over. Timers and sources are turned into queue items by
 * libdispatch_fire_timers.
 */
#include "runtime/libc/dispatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/core/sched_wait.h"
#include "runtime/libc/deferred.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/dispatch_io.h"
#include "runtime/libc/dispatch_state.h"
#include "runtime/libc/signal.h"
#include "runtime/libc/libc_env.h"
#include "common/text.h"
#include "runtime/libc/time.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

constexpr uint64_t kForever = ~0ull;
// A set top bit marks a wall-clock time, stored as the negated nanoseconds since the epoch. Other
// values are monotonic nanoseconds, except that 0 means now and all ones means forever.
constexpr uint64_t kTopBit = 1ull << 63;
// The floor for a timer's interval in seconds. It keeps an interval of 0 from becoming a division
// by zero when missed firings are counted.
constexpr double kShortestInterval = 0.0001;
// Bounds the walk along target queues, so a chain that leads back to itself still ends.
constexpr int kSpecificChain = 16;
// Pool workers that run at once while none of them waits; more start only in place of workers
// that wait or sleep, and never into the last stack slots, which stay for the app's own threads.
constexpr size_t kPoolWidth = 64;
constexpr uint32_t kSlotsKeptForTheApp = 32;

DispatchState& state(Environment& env) { return env_state<DispatchState>(env); }

double wall_ns() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  return ns > 0 ? double(ns) : 0.0;
}

std::optional<double> deadline_of(Environment& env, uint64_t when) {
  return libdispatch_time_to_deadline(when, env_monotonic_seconds(env), wall_ns());
}

// Seconds as signed nanoseconds, saturating.
int64_t saturating_ns(double seconds) {
  double ns = seconds * 1e9;
  // The comparison is written negated so that NaN enters this branch as well. Converting a double
  // outside the 64-bit range would be undefined, so both ends are cut off before the cast; 1.5
  // seconds gives 1500000000.
  if (!(ns < 9.2233720368547748e18)) return std::isnan(ns) ? 0 : std::numeric_limits<int64_t>::max();
  if (ns <= -9.2233720368547748e18) return std::numeric_limits<int64_t>::min();
  return int64_t(ns);
}

uint32_t self_id(Environment& env) { return sched_current_thread_id(env); }

// A new zero-filled dispatch object of the class, in the guest heap.
GuestAddr make_object(Environment& env, std::string_view class_name, GuestSize size) {
  GuestAddr cls = objc_class_by_name(env, class_name);
  if (!cls) env_guest_crash(env, "dispatch object class " + std::string(class_name) + " is not registered yet");
  GuestAddr obj = env_heap(env).alloc(size);
  env.mem().fill(obj, 0, size);
  // The class goes into the first word, where Objective-C looks for it, so the guest can send
  // messages to the object. The object's state stays in the host maps and the remaining words are
  // left zero.
  env.mem().write_u32(obj, cls);
  return obj;
}

GuestAddr global_queue(Environment& env, int32_t identifier);

// An object's end: its block goes back to the heap, and a finalizer set for it is submitted with
// its context to the default-priority global queue.
void free_object(Environment& env, GuestAddr obj) {
  DispatchState& s = state(env);
  GuestAddr context = 0, finalizer = 0;
  if (auto it = s.contexts.find(obj); it != s.contexts.end()) context = it->second, s.contexts.erase(it);
  if (auto it = s.finalizers.find(obj); it != s.finalizers.end()) finalizer = it->second, s.finalizers.erase(it);
  env_heap(env).free(obj);
  if (finalizer) libdispatch_enqueue(env, global_queue(env, 0), {DispatchWorkItem::Kind::Function, finalizer, context});
}

// What an item runs and with which arguments.
std::pair<GuestAddr, std::vector<uint32_t>> item_entry(Environment& env, const DispatchWorkItem& item) {
  using K = DispatchWorkItem::Kind;
  if (item.kind == K::Function || item.kind == K::GroupFunction) return {item.word1, {item.word2}};
  std::vector<uint32_t> args{item.word1};
  if (item.kind == K::BlockWords) args.insert(args.end(), item.words.begin(), item.words.end());
  return {objc_block_invoke(env, item.word1), args};
}

// After an item has run: its block released, its group left.
void finish_item(Environment& env, const DispatchWorkItem& item) {
  using K = DispatchWorkItem::Kind;
  switch (item.kind) {
    case K::Block:
    case K::BlockWords: objc_block_release(env, item.word1); break;
    case K::GroupBlock:
      objc_block_release(env, item.word1);
      libdispatch_group_leave(env, item.word2);
      break;
    case K::GroupFunction: libdispatch_group_leave(env, item.word3); break;
    case K::Function: break;
  }
  // The token comes last: its hook may let a source fire again or start a channel's next step, and
  // by then the block is released and the group left.
  if (item.done_token) libdispatch_item_done(env, item.done_token);
}

void worker_done(Environment& env);

// The trampoline is registered on first use and its address kept, since each worker needs it as
// its return address.
GuestAddr worker_done_address(Environment& env) {
  DispatchState& s = state(env);
  if (!s.worker_done)
    s.worker_done = dyld_trampoline_address(dyld_register_host_trampoline(env, "<dispatch worker done>", &worker_done));
  return s.worker_done;
}

uint32_t spawn_worker(Environment& env, GuestAddr queue, const DispatchWorkItem& item) {
  GuestAddr done = worker_done_address(env);
  auto [entry, args] = item_entry(env, item);
  uint32_t id = sched_spawn_thread(env, entry, args);
  GuestThread* t = sched_find_thread(env, id);
  // With the return address set to the trampoline, the end of the item's code leads into
  // worker_done and not out of the thread. That is where the item is cleaned up and the thread
  // reused.
  t->context.lr = done;
  t->detached = true;
  DispatchState& s = state(env);
  // The two maps tell worker_done which queue and item the thread belongs to. The queue entry also
  // answers _dispatch_get_current_queue and _dispatch_get_specific while the item runs.
  s.worker_queues[id] = queue;
  s.worker_items[id] = item;
  return id;
}

void start_worker(Environment& env, GuestAddr queue, DispatchQueueState& q, const DispatchWorkItem& item) {
  uint32_t id = spawn_worker(env, queue, item);
  // A serial queue is marked busy for as long as its worker lives, which sends later submissions
  // to its pending list and keeps them in order.
  if (q.serial) {
    q.busy = true;
    q.worker = id;
  }
}

// Continues the calling worker thread with the item: its entry runs next, returning to the
// worker-done trampoline.
void continue_worker(Environment& env, uint32_t id, const DispatchWorkItem& next) {
  state(env).worker_items[id] = next;
  auto [entry, args] = item_entry(env, next);
  Cpu& cpu = *env.cpu;
  // No new thread is made, so the registers are filled by hand: the first four argument registers,
  // then the return address and the program counter. The item map is updated first, so that the
  // next worker_done cleans up the right item.
  for (size_t i = 0; i < args.size() && i < 4; i++) cpu.set_reg(unsigned(i), args[i]);
  cpu.set_lr(worker_done_address(env));
  cpu.set_pc(entry);
}

// The next item of the pool's list, with its queue's count of pooled items lowered.
// The item becomes running: its queue's count of running items is raised.
std::pair<GuestAddr, DispatchWorkItem> take_pooled(Environment& env) {
  DispatchState& s = state(env);
  auto next = s.pool_pending.front();
  s.pool_pending.pop_front();
  if (auto q = s.queues.find(next.first); q != s.queues.end()) {
    // Lowering one count and raising the other in the same step means that concurrent_idle can't
    // find the queue empty between the two and let a barrier start early.
    if (q->second.pooled) q->second.pooled--;
    q->second.running++;
  }
  return next;
}

// Starts pool workers for waiting items: while fewer than the pool's width of its workers are
// free to run (a worker that waits or sleeps is not), and stack slots beyond those kept for the
// app remain.
void pool_pump(Environment& env) {
  DispatchState& s = state(env);
  if (s.pool_pending.empty()) return;
  size_t running = 0;
  for (auto it = s.pool_workers.begin(); it != s.pool_workers.end();) {
    const GuestThread* t = sched_find_thread(env, *it);
    if (!t) {  // ended inside its item (pthread_exit): no longer a worker
      it = s.pool_workers.erase(it);
      continue;
    }
    // A worker counts only when it could run now. With 64 workers of which 10 wait with a wake-up
    // test or are suspended, the count is 54 and up to ten more may start.
    running += !t->finished && !t->wake_up && t->suspend_count == 0;
    ++it;
  }
  // Items that find no room stay in the list; a pool worker that ends its item takes them, or a
  // later pump does. The slot test is strict, so the last 32 free slots are left alone.
  while (!s.pool_pending.empty() && running < kPoolWidth && sched_free_stack_slots(env) > kSlotsKeptForTheApp) {
    auto [queue, item] = take_pooled(env);
    s.pool_workers.insert(spawn_worker(env, queue, item));
    running++;
  }
}
void pool_pump_hook(Environment& env) {
  // Uses the state only if it exists, so a call from the scheduler doesn't create dispatch state
  // in an app that has none.
  if (env_state_if<DispatchState>(env)) pool_pump(env);
}

// An item of a concurrent queue joins the pool's list and starts a worker when the pool has room.
void pool_submit(Environment& env, GuestAddr queue, DispatchQueueState& q, const DispatchWorkItem& item) {
  DispatchState& s = state(env);
  s.pool_pending.emplace_back(queue, item);
  q.pooled++;
  // Gives the scheduler a way back into the pool, since room can appear without a new submission,
  // for example when a running worker begins to wait.
  env.sched.dispatch_pool_pump = &pool_pump_hook;
  pool_pump(env);
}

// Whether a concurrent queue the app made has nothing of its own running or waiting in the pool.
bool concurrent_idle(const DispatchQueueState& q) { return q.running == 0 && q.pooled == 0 && !q.barrier_running; }

// What a concurrent queue held back behind a barrier goes on: items up to the next barrier join
// the pool, and that barrier starts on a worker of its own once they have all ended.
void release_held(Environment& env, GuestAddr queue) {
  auto it = state(env).queues.find(queue);
  if (it == state(env).queues.end() || it->second.serial || state(env).suspensions.count(queue)) return;
  DispatchQueueState& q = it->second;
  while (!q.pending.empty() && !q.barrier_running) {
    DispatchWorkItem next = q.pending.front();
    if (next.barrier) {
      // The barrier stays at the head of the list, so nothing queued behind it can overtake it.
      if (!concurrent_idle(q)) return;
      q.pending.pop_front();
      q.barrier_running = true;
      // This worker isn't entered in pool_workers; worker_done relies on that to tell the end of a
      // barrier from the end of a pooled item.
      spawn_worker(env, queue, next);
      return;
    }
    q.pending.pop_front();
    pool_submit(env, queue, q, next);
    // The queue is looked up again because submitting may have changed the maps.
    it = state(env).queues.find(queue);
    if (it == state(env).queues.end()) return;
  }
}

// The host function of "<dispatch worker done>": the worker's item returned.
void worker_done(Environment& env) {
  DispatchState& s = state(env);
  const uint32_t id = self_id(env);
  auto wq = s.worker_queues.find(id);
  if (wq != s.worker_queues.end()) {
    GuestAddr queue = wq->second;
    if (auto wi = s.worker_items.find(id); wi != s.worker_items.end()) {
      DispatchWorkItem item = wi->second;
      // The item is taken off the map before its cleanup, which can leave a group and thereby
      // submit more work. For the same reason the queue is looked up afresh afterwards and not
      // carried across.
      s.worker_items.erase(wi);
      finish_item(env, item);
    }
    DispatchState& after = state(env);
    auto own = after.queues.find(queue);
    if (own != after.queues.end() && !own->second.serial) {
      // An item of a concurrent queue ended: a barrier behind it may start.
      DispatchQueueState& q = own->second;
      // Membership of the pool decides which state ends: a pooled item lowers the running count,
      // another worker of a concurrent queue was running its barrier. Held-back items are
      // considered only after this, or they would still see the old state.
      if (after.pool_workers.count(id)) {
        if (q.running) q.running--;
      } else {
        q.barrier_running = false;
      }
      if (!q.pending.empty()) release_held(env, queue);
    }
    if (after.pool_workers.count(id)) {
      // A pool worker takes the next item of any concurrent queue.
      if (!after.pool_pending.empty()) {
        auto [next_queue, next] = take_pooled(env);
        // The next item may belong to a different queue, so the thread's current queue changes
        // with it.
        after.worker_queues[id] = next_queue;
        continue_worker(env, id, next);
        return;
      }
      after.pool_workers.erase(id);
    } else {
      // A serial worker goes on with its own queue's next item and leaves busy set, so a
      // submission made in between can't start a second worker. Busy is cleared once nothing is
      // pending.
      auto q = after.queues.find(queue);
      if (q != after.queues.end() && q->second.serial && !q->second.pending.empty()) {
        DispatchWorkItem next = q->second.pending.front();
        q->second.pending.pop_front();
        continue_worker(env, id, next);
        return;
      }
      if (q != after.queues.end()) q->second.busy = false;
    }
    after.worker_queues.erase(id);
  }
  // With nothing left to do, the thread is marked finished and a yield is requested, so the
  // scheduler moves on to another thread.
  if (env.current_thread) {
    GuestThread& t = env.threads[*env.current_thread];
    t.result = 0;
    t.finished = true;
    env.sched.yield_requested = true;
  }
}

// A serial queue whose inline sync ended: the next held-back item starts a worker.
void queue_idle(Environment& env, GuestAddr queue) {
  auto it = state(env).queues.find(queue);
  if (it == state(env).queues.end()) return;
  DispatchQueueState& q = it->second;
  // Busy is cleared even when nothing is started, so the next submission or waiting sync can take
  // the queue. A suspended queue keeps its items for _dispatch_resume to submit.
  q.busy = false;
  if (q.pending.empty() || state(env).suspensions.count(queue)) return;
  DispatchWorkItem next = q.pending.front();
  q.pending.pop_front();
  start_worker(env, queue, q, next);
}

DeferredWork deferred(DeferredWork::Kind kind, GuestAddr code, GuestAddr context = 0, GuestAddr group = 0) {
  DeferredWork w;
  w.kind = kind;
  w.code = code;
  w.context = context;
  w.group = group;
  return w;
}

[[noreturn]] void invalid_queue(Environment& env, GuestAddr queue) {
  env_guest_crash(env, "dispatch to invalid queue " + hex_text(queue));
}

// Queues are made on first request and kept by identifier, so asking again gives the same address.
// Identifiers -1, 0 and 1 each have a queue of their own, all with the default label, while -3 or
// -32768 get the background label.
GuestAddr global_queue(Environment& env, int32_t identifier) {
  if (auto it = state(env).global_queues.find(identifier); it != state(env).global_queues.end()) return it->second;
  const char* label = identifier == 2     ? "com.apple.root.high-priority"
                      : identifier == -2  ? "com.apple.root.low-priority"
                      : identifier < -2   ? "com.apple.root.background-priority"
                                          : "com.apple.root.default-priority";
  GuestAddr q = libdispatch_make_queue(env, label, false, false);
  state(env).global_queues[identifier] = q;
  return q;
}

// ---- queues ----

void _dispatch_async(Environment& env, GuestAddr queue, GuestAddr block) {
  // A block literal may live in the caller's stack frame, which can be gone when the item runs, so
  // the queue gets a copy. The copy belongs to the item and is released after its call.
  libdispatch_enqueue(env, queue, {DispatchWorkItem::Kind::Block, objc_block_copy(env, block)});
}
void _dispatch_async_f(Environment& env, GuestAddr queue, GuestAddr context, GuestAddr function) {
  libdispatch_enqueue(env, queue, {DispatchWorkItem::Kind::Function, function, context});
}

// The common body of the sync forms: to the main queue from a secondary thread the work becomes a
// deferred entry (made by main_work on the first attempt only) and the call waits for it; a serial
// queue, or for a barrier a concurrent queue the app made, is waited for and held while the work
// runs here; on other queues the work runs here at once.
template <class MainWork>
void sync_on(Environment& env, GuestAddr queue, bool barrier, MainWork&& main_work, GuestAddr entry, uint32_t arg) {
  DispatchState& s = state(env);
  const uint32_t id = self_id(env);
  // This path needs a secondary thread with no nested guest call on it. Otherwise a sync to the
  // main queue matches none of the later cases either and reaches the last line, where the work
  // runs in place.
  if (queue == s.main_queue && queue && env.current_thread && env.nested_calls.empty()) {
    auto ticket = s.sync_tickets.find(id);
    if (ticket == s.sync_tickets.end()) {
      libc_defer_append(env, main_work());
      // The queued count right after the append is the entry's number, for example 12 for the
      // twelfth. The wait is over once entry 12 has been taken and is no longer marked as running.
      ticket = state(env).sync_tickets.emplace(id, libc_defer_queue(env).queued_count).first;
    }
    const uint64_t mine = ticket->second;
    if (!sched_block_until(env, "dispatch_sync",
                           [mine](Environment& e) { return libc_defer_finished(libc_defer_queue(e), mine); }))
      return;
    state(env).sync_tickets.erase(id);
    return;
  }
  auto q = s.queues.find(queue);
  const bool serial = q != s.queues.end() && q->second.serial && !q->second.main;
  // Global queues are told apart because barriers have no effect on them; they fall through to the
  // plain call at the end.
  const bool global = std::any_of(s.global_queues.begin(), s.global_queues.end(),
                                  [queue](const auto& g) { return g.second == queue; });
  const bool concurrent = q != s.queues.end() && !q->second.serial && !global;
  if (serial) {
    // The queue protects its data: wait until its worker (or another sync) is done, then hold it.
    auto idle = [queue](Environment& e) {
      auto it = state(e).queues.find(queue);
      // A queue that no longer exists counts as idle, so a waiter can't hang on an object that was
      // freed meanwhile.
      return it == state(e).queues.end() || !it->second.busy;
    };
    if (!sched_block_until(env, "dispatch_sync", idle)) return;
    // Other threads may have run during the wait, so the earlier iterator isn't used again.
    // Holding the queue under this thread's id makes submissions from the work itself pile up in
    // pending, from where queue_idle starts the first one afterwards.
    q = state(env).queues.find(queue);
    if (q != state(env).queues.end()) {
      q->second.busy = true;
      q->second.worker = id;
    }
    env_call_guest(env, entry, {arg});
    queue_idle(env, queue);
    return;
  }
  if (concurrent) {
    // A barrier waits until the queue has nothing else, a plain item until no barrier is ahead.
    auto ready = [queue, barrier](Environment& e) {
      auto it = state(e).queues.find(queue);
      if (it == state(e).queues.end()) return true;
      const DispatchQueueState& c = it->second;
      // An empty pending list is required in both cases, so a sync can't pass items held back
      // before it. A barrier needs the pool to be done with the queue too; a plain item needs just
      // that no barrier is running.
      return c.pending.empty() && (barrier ? concurrent_idle(c) : !c.barrier_running);
    };
    if (!sched_block_until(env, "dispatch_sync", ready)) return;
    if (barrier) {
      // The flag holds back new submissions while the barrier runs on this thread. The queue is
      // looked up again after the call because the guest code may have released it.
      if (auto it = state(env).queues.find(queue); it != state(env).queues.end()) it->second.barrier_running = true;
      env_call_guest(env, entry, {arg});
      if (auto it = state(env).queues.find(queue); it != state(env).queues.end()) {
        it->second.barrier_running = false;
        release_held(env, queue);
      }
      return;
    }
  }
  env_call_guest(env, entry, {arg});
}

void _dispatch_sync(Environment& env, GuestAddr queue, GuestAddr block) {
  // The copy is made inside the callback, so it happens only when a main-queue entry is really
  // appended. On the other paths the caller's own block is still alive for the whole call and is
  // run directly.
  sync_on(env, queue, false, [&] { return deferred(DeferredWork::Kind::DispatchBlock, objc_block_copy(env, block)); },
          objc_block_invoke(env, block), block);
}
void _dispatch_sync_f(Environment& env, GuestAddr queue, GuestAddr context, GuestAddr function) {
  sync_on(env, queue, false, [&] { return deferred(DeferredWork::Kind::DispatchFunction, function, context); },
          function, context);
}
void _dispatch_barrier_sync(Environment& env, GuestAddr queue, GuestAddr block) {
  sync_on(env, queue, true, [&] { return deferred(DeferredWork::Kind::DispatchBlock, objc_block_copy(env, block)); },
          objc_block_invoke(env, block), block);
}
void _dispatch_barrier_sync_f(Environment& env, GuestAddr queue, GuestAddr context, GuestAddr function) {
  sync_on(env, queue, true, [&] { return deferred(DeferredWork::Kind::DispatchFunction, function, context); },
          function, context);
}
void _dispatch_barrier_async(Environment& env, GuestAddr queue, GuestAddr block) {
  DispatchWorkItem item{DispatchWorkItem::Kind::Block, objc_block_copy(env, block)};
  item.barrier = true;
  libdispatch_enqueue(env, queue, item);
}
void _dispatch_barrier_async_f(Environment& env, GuestAddr queue, GuestAddr context, GuestAddr function) {
  DispatchWorkItem item{DispatchWorkItem::Kind::Function, function, context};
  item.barrier = true;
  libdispatch_enqueue(env, queue, item);
}

// The iterations run one after another on the calling thread, which the library may use for all
// of them; the call returns when the last has returned.
void _dispatch_apply_f(Environment& env, uint32_t iterations, GuestAddr queue, GuestAddr context, GuestAddr function) {
  (void)queue;
  for (uint32_t i = 0; i < iterations; i++) env_call_guest(env, function, {context, i});
}
void _dispatch_apply(Environment& env, uint32_t iterations, GuestAddr queue, GuestAddr block) {
  (void)queue;
  const GuestAddr invoke = objc_block_invoke(env, block);
  for (uint32_t i = 0; i < iterations; i++) env_call_guest(env, invoke, {block, i});
}

GuestAddr _dispatch_get_global_queue(Environment& env, int32_t identifier, uint32_t) {
  return global_queue(env, identifier);
}

GuestAddr _dispatch_get_current_queue(Environment& env) {
  DispatchState& s = state(env);
  if (auto it = s.worker_queues.find(self_id(env)); it != s.worker_queues.end()) return it->second;
  if (!env.current_thread) return libdispatch_main_queue(env);
  return global_queue(env, 0);
}

GuestAddr _dispatch_queue_create(Environment& env, GuestAddr label, GuestAddr attribute) {
  std::string text = label ? env.mem().read_cstring(label) : std::string();
  // A null attribute makes a serial queue; a non-null one makes a concurrent queue, whatever it
  // points to.
  return libdispatch_make_queue(env, text, attribute == 0, false);
}

void _dispatch_retain(Environment& env, GuestAddr object) { libdispatch_retain_object(env, object); }
void _dispatch_release(Environment& env, GuestAddr object) { libdispatch_release_object(env, object); }

void _dispatch_set_target_queue(Environment& env, GuestAddr object, GuestAddr queue) {
  // The link is followed by _dispatch_get_specific when the queue itself has no value for a key.
  if (auto it = state(env).queues.find(object); it != state(env).queues.end()) it->second.target = queue;
}

GuestAddr _dispatch_queue_get_label(Environment& env, GuestAddr queue) {
  DispatchState& s = state(env);
  auto it = s.queues.find(queue);
  if (it == s.queues.end() || it->second.label.empty()) {
    // Unknown queues and empty labels share one static byte, so the guest gets a readable pointer
    // and not null.
    if (!s.empty_label) s.empty_label = mem_static_alloc(env, 1);
    return s.empty_label;
  }
  DispatchQueueState& q = it->second;
  // The guest copy is made at the first request and kept with the queue, so later calls return the
  // same pointer. It is freed together with the queue.
  if (!q.label_copy) {
    q.label_copy = env_heap(env).alloc(GuestSize(q.label.size() + 1));
    env.mem().write_cstr(q.label_copy, q.label);
  }
  return q.label_copy;
}

uint64_t _dispatch_time(Environment& env, uint64_t when, int64_t delta) {
  return libdispatch_time_add(when, delta, saturating_ns(env_monotonic_seconds(env)));
}

// A wall-clock time of the nanoseconds since the epoch (as wide as the sum that made them): past
// the signed 64-bit range it saturates to "forever"; at or before the epoch it is the earliest wall
// time, 2 nanoseconds (-1 would be "forever" and 0 "now").
uint64_t wall_time_value(__int128 nanos) {
  // Times are stored negated: 5 nanoseconds after the epoch becomes 2^64 - 5, and -100 is first
  // raised to 2 and becomes 2^64 - 2. The wide argument lets a sum past 64 bits arrive here
  // unwrapped.
  if (nanos >= std::numeric_limits<int64_t>::max()) return kForever;
  return 0 - uint64_t(std::max<__int128>(nanos, 2));
}

// The timespec's fields are signed: a time before the epoch is one long past.
uint64_t _dispatch_walltime(Environment& env, GuestAddr timespec, int64_t delta) {
  __int128 n;
  if (timespec) {
    const LibcTimespec ts = libc_read_timespec(env, timespec);
    n = __int128(ts.seconds) * 1000000000 + ts.nanoseconds;
  } else {
    double w = wall_ns();
    // The clock reading is cut off before the cast, since converting a larger double to a 64-bit
    // integer is undefined.
    n = w >= 9.2233720368547748e18 ? std::numeric_limits<int64_t>::max() : int64_t(w);
  }
  return wall_time_value(n + delta);
}

void _dispatch_after(Environment& env, uint64_t when, GuestAddr queue, GuestAddr block) {
  GuestAddr copy = objc_block_copy(env, block);
  auto due = deadline_of(env, when);
  if (!due) {
    // A time of forever has no deadline, so the block will not run and its copy is given back at
    // once. The function form below owns nothing and can simply return.
    objc_block_release(env, copy);
    return;
  }
  libdispatch_after(env, *due, queue, {DispatchWorkItem::Kind::Block, copy});
}
void _dispatch_after_f(Environment& env, uint64_t when, GuestAddr queue, GuestAddr context, GuestAddr function) {
  if (auto due = deadline_of(env, when)) libdispatch_after(env, *due, queue, {DispatchWorkItem::Kind::Function, function, context});
}

// ---- suspension and queue-specific values ----

void submit_registration(Environment& env, GuestAddr src);

void _dispatch_suspend(Environment& env, GuestAddr object) {
  DispatchState& s = state(env);
  // Sources count suspensions in their own record, other objects in the shared map, where the
  // first suspend creates the count.
  if (auto src = s.sources.find(object); src != s.sources.end()) {
    src->second.suspension++;
    return;
  }
  s.suspensions[object]++;
}

void _dispatch_resume(Environment& env, GuestAddr object) {
  DispatchState& s = state(env);
  if (auto src = s.sources.find(object); src != s.sources.end()) {
    if (src->second.suspension == 0)
      env_guest_crash(env, "dispatch_resume on a dispatch source that is not suspended (over-resume)");
    // The first time the count reaches zero the source becomes registered and its registration
    // handler is submitted. Later suspend and resume pairs skip this, since registered stays set.
    if (--src->second.suspension == 0 && !src->second.registered) {
      src->second.registered = true;
      submit_registration(env, object);
    }
    return;
  }
  auto it = s.suspensions.find(object);
  if (it == s.suspensions.end() || it->second == 0)
    env_guest_crash(env, "dispatch_resume on object " + hex_text(object) + " that is not suspended");
  // Suspensions nest: after two suspends the first resume only lowers the count.
  if (--it->second > 0) return;
  // The suspension has to be gone before the items are submitted again, or libdispatch_enqueue
  // would hold them back once more.
  s.suspensions.erase(it);
  auto q = s.queues.find(object);
  if (q == s.queues.end()) return;
  // The held items are moved out first because submitting may append to the same list. On an idle
  // serial queue the first starts a worker and the rest return to pending, in their old order.
  std::deque<DispatchWorkItem> held = std::move(q->second.pending);
  q->second.pending.clear();
  for (const DispatchWorkItem& item : held) libdispatch_enqueue(env, object, item);
}

void _dispatch_queue_set_specific(Environment& env, GuestAddr queue, uint32_t key, uint32_t context, GuestAddr) {
  if (!key) return;
  auto& map = state(env).specific;
  // A null context removes the entry, so a lookup then goes on to the target queue as if the key
  // had not been set.
  if (context) map[{queue, key}] = context;
  else map.erase({queue, key});
}

uint32_t _dispatch_queue_get_specific(Environment& env, GuestAddr queue, uint32_t key) {
  auto& map = state(env).specific;
  auto it = map.find({queue, key});
  return it == map.end() ? 0 : it->second;
}

uint32_t _dispatch_get_specific(Environment& env, uint32_t key) {
  DispatchState& s = state(env);
  GuestAddr queue = 0;
  if (auto it = s.worker_queues.find(self_id(env)); it != s.worker_queues.end()) queue = it->second;
  else if (!env.current_thread) queue = libdispatch_main_queue(env);
  // The nearest value wins: one set on the current queue hides a value for the same key on its
  // target. A thread that is neither a worker nor the main thread starts with no queue and gets 0.
  for (int k = 0; k < kSpecificChain && queue; k++) {
    if (auto it = s.specific.find({queue, key}); it != s.specific.end()) return it->second;
    auto q = s.queues.find(queue);
    queue = q == s.queues.end() ? 0 : q->second.target;
  }
  return 0;
}

// ---- groups ----

GuestAddr _dispatch_group_create(Environment& env) {
  GuestAddr g = make_object(env, "OS_dispatch_group", 16);
  state(env).groups[g] = DispatchGroupState{};
  return g;
}

void _dispatch_group_enter(Environment& env, GuestAddr group) {
  if (auto it = state(env).groups.find(group); it != state(env).groups.end()) it->second.count++;
}
void _dispatch_group_leave(Environment& env, GuestAddr group) { libdispatch_group_leave(env, group); }

void _dispatch_group_async(Environment& env, GuestAddr group, GuestAddr queue, GuestAddr block) {
  GuestAddr copy = objc_block_copy(env, block);
  // The group is entered before the submission, so its count covers the item before a worker can
  // run it and leave.
  _dispatch_group_enter(env, group);
  libdispatch_enqueue(env, queue, {DispatchWorkItem::Kind::GroupBlock, copy, group});
}
void _dispatch_group_async_f(Environment& env, GuestAddr group, GuestAddr queue, GuestAddr context,
                             GuestAddr function) {
  _dispatch_group_enter(env, group);
  libdispatch_enqueue(env, queue, {DispatchWorkItem::Kind::GroupFunction, function, context, group});
}

void group_notify(Environment& env, GuestAddr group, GuestAddr queue, DispatchWorkItem item, std::string_view name) {
  auto it = state(env).groups.find(group);
  if (it == state(env).groups.end()) env_guest_crash(env, std::string(name) + " on invalid group " + hex_text(group));
  if (it->second.count != 0) {
    // The queue is retained while the notification waits and released when libdispatch_group_leave
    // submits it or when the group is freed. A group whose count is already 0 submits at once and
    // needs no such hold.
    libdispatch_retain_object(env, queue);
    it->second.notify.push_back({queue, item});
    return;
  }
  libdispatch_enqueue(env, queue, item);
}
void _dispatch_group_notify(Environment& env, GuestAddr group, GuestAddr queue, GuestAddr block) {
  group_notify(env, group, queue, {DispatchWorkItem::Kind::Block, objc_block_copy(env, block)}, "dispatch_group_notify");
}
void _dispatch_group_notify_f(Environment& env, GuestAddr group, GuestAddr queue, GuestAddr context,
                              GuestAddr function) {
  group_notify(env, group, queue, {DispatchWorkItem::Kind::Function, function, context}, "dispatch_group_notify_f");
}

std::optional<uint32_t> _dispatch_group_wait(Environment& env, GuestAddr group, uint64_t timeout) {
  const uint32_t id = self_id(env);
  std::optional<double> deadline;
  // The deadline is worked out on the first attempt and kept per thread. Working it out again
  // after each yield would let a timeout of 0, which means now, move on with the clock. A wait
  // without a limit stores nothing and comes out unlimited each time.
  if (auto w = state(env).group_waits.find(id); w != state(env).group_waits.end()) deadline = w->second;
  else if ((deadline = deadline_of(env, timeout))) state(env).group_waits[id] = *deadline;
  auto over = [group, deadline](Environment& e) {
    auto it = state(e).groups.find(group);
    return it == state(e).groups.end() || it->second.count == 0 || (deadline && env_monotonic_seconds(e) >= *deadline);
  };
  // An empty result means that the thread yielded and the call will run again, so the stored
  // deadline must stay in place.
  if (!sched_block_until(env, "dispatch_group_wait", over, deadline)) return std::nullopt;
  state(env).group_waits.erase(id);
  auto it = state(env).groups.find(group);
  // The count decides the answer: a group that emptied gives 0 even if the deadline passed as
  // well, and one that still has members gives 1.
  return it != state(env).groups.end() && it->second.count != 0 ? 1u : 0u;
}

// ---- semaphores ----

GuestAddr _dispatch_semaphore_create(Environment& env, int32_t value) {
  // A negative starting value makes no semaphore and gives null.
  if (value < 0) return 0;
  GuestAddr sem = make_object(env, "OS_dispatch_semaphore", 16);
  state(env).semaphores[sem] = DispatchSemaphoreState{value, 1};
  return sem;
}

uint32_t _dispatch_semaphore_signal(Environment& env, GuestAddr sem) {
  auto it = state(env).semaphores.find(sem);
  if (it == state(env).semaphores.end())
    env_guest_crash(env, "dispatch_semaphore_signal on invalid semaphore " + hex_text(sem));
  it->second.value++;
  // A recorded waiter on this semaphore makes the answer 1. The signal itself wakes nobody
  // directly: the waiter's own test sees the raised value.
  for (const auto& [thread, wait] : state(env).semaphore_waits)
    if (wait.semaphore == sem) return 1;
  return 0;
}

std::optional<uint32_t> _dispatch_semaphore_wait(Environment& env, GuestAddr sem, uint64_t timeout) {
  const uint32_t id = self_id(env);
  DispatchState& s = state(env);
  // Taking before anything is recorded serves the case without waiting, and also a repeated
  // attempt after a signal, whose old wait record is dropped here.
  if (libdispatch_semaphore_try_take(env, sem)) {
    s.semaphore_waits.erase(id);
    return 0u;
  }
  std::optional<double> deadline;
  if (auto w = s.semaphore_waits.find(id); w != s.semaphore_waits.end()) deadline = w->second.deadline;
  else deadline = deadline_of(env, timeout);
  // The record carries the deadline to the next attempt and at the same time shows
  // _dispatch_semaphore_signal that a thread is waiting.
  s.semaphore_waits[id] = {sem, deadline};
  auto over = [sem, deadline](Environment& e) {
    auto it = state(e).semaphores.find(sem);
    return it == state(e).semaphores.end() || it->second.value > 0 ||
           (deadline && env_monotonic_seconds(e) >= *deadline);
  };
  if (!sched_block_until(env, "dispatch_semaphore_wait", over, deadline)) return std::nullopt;
  state(env).semaphore_waits.erase(id);
  // The wait ends on a signal or on the deadline, and trying to take tells them apart: 0 when a
  // unit was there, 1 when it was not.
  return libdispatch_semaphore_try_take(env, sem) ? 0u : 1u;
}

// ---- once ----

void run_once(Environment& env, GuestAddr predicate, GuestAddr entry, uint32_t arg) {
  GuestMemory& mem = env.mem();
  // All ones marks a predicate as done, the value that the guest's inlined dispatch_once check
  // compares with as well.
  if (mem.read_u32(predicate) == ~0u) return;
  const uint32_t id = self_id(env);
  auto& running = state(env).once_running;
  auto other = std::find_if(running.begin(), running.end(),
                            [&](const auto& r) { return r.first == predicate && r.second != id; });
  if (other != running.end()) {
    // Another thread runs the block: wait until it has returned.
    sched_block_until(env, "dispatch_once", [predicate](Environment& e) { return e.mem().read_u32(predicate) == ~0u; });
    return;
  }
  mem.write_u32(predicate, 1);
  state(env).once_running.emplace_back(predicate, id);
  env_call_guest(env, entry, {arg});
  auto& after = state(env).once_running;
  if (auto it = std::find(after.begin(), after.end(), std::make_pair(predicate, id)); it != after.end()) after.erase(it);
  // The done mark is written after the block has returned, so no other thread can pass the check
  // while the initialisation is still under way. Until then the predicate holds 1.
  env.mem().write_u32(predicate, ~0u);
}
void _dispatch_once(Environment& env, GuestAddr predicate, GuestAddr block) {
  run_once(env, predicate, objc_block_invoke(env, block), block);
}
void _dispatch_once_f(Environment& env, GuestAddr predicate, GuestAddr context, GuestAddr function) {
  run_once(env, predicate, function, context);
}

// ---- contexts and finalizers ----

GuestAddr context_of(Environment& env, GuestAddr object) {
  auto& contexts = state(env).contexts;
  auto it = contexts.find(object);
  return it == contexts.end() ? 0 : it->second;
}
GuestAddr _dispatch_get_context(Environment& env, GuestAddr object) { return context_of(env, object); }
void _dispatch_set_context(Environment& env, GuestAddr object, GuestAddr context) {
  // Null is stored by removing the entry, so a nonzero finalizer or context in these maps is one
  // the app has set.
  if (context) state(env).contexts[object] = context;
  else state(env).contexts.erase(object);
}
void _dispatch_set_finalizer_f(Environment& env, GuestAddr object, GuestAddr finalizer) {
  if (finalizer) state(env).finalizers[object] = finalizer;
  else state(env).finalizers.erase(object);
}

// ---- sources ----

using SourceType = DispatchSourceState::Type;

// The type a source-type address stands for.
std::optional<SourceType> source_type_of(const DispatchState& st, GuestAddr type) {
  // Slots of types the app hasn't asked for are still 0, so a null type must be refused first or
  // it would match one of them.
  if (!type) return std::nullopt;
  if (type == st.source_type_timer) return SourceType::timer;
  if (type == st.source_type_data_add) return SourceType::data_add;
  if (type == st.source_type_data_or) return SourceType::data_or;
  // The slot index is added to the read type: slot 2 gives the type two places after it. The order
  // of the enumeration therefore has to agree with the indexes in kDispatchData.
  for (size_t i = 0; i < std::size(st.source_types); i++)
    if (type == st.source_types[i]) return SourceType(uint8_t(SourceType::read) + i);
  return std::nullopt;
}

// The file behind a descriptor, by device and inode.
std::optional<std::pair<uint64_t, uint64_t>> file_identity(int host_fd) {
  struct ::stat st;
  if (host_fd < 0 || ::fstat(host_fd, &st) != 0) return std::nullopt;
  // Device and inode name the file itself, so an event made through one descriptor reaches a
  // source created with another descriptor of the same file.
  return std::pair{uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

GuestAddr _dispatch_source_create(Environment& env, GuestAddr type, uint32_t handle, uint32_t mask, GuestAddr queue) {
  using Merge = DispatchSourceState::DataMerge;
  const std::optional<SourceType> kind = source_type_of(state(env), type);
  if (!kind)
    env_guest_crash(env, "dispatch_source_create with source type " + hex_text(type) + " (no such source type)");
  // A vnode source watches a file the app holds open; another descriptor makes no source, as the
  // kernel refuses to watch it.
  std::optional<std::pair<uint64_t, uint64_t>> file;
  if (*kind == SourceType::vnode && !(file = file_identity(libc_descriptor_host_fd(env, int32_t(handle)))))
    return 0;
  if (!queue) queue = global_queue(env, 0);
  GuestAddr src = make_object(env, "OS_dispatch_source", 16);
  // The source keeps its queue alive, and libdispatch_release_object drops this hold after the
  // source is gone.
  libdispatch_retain_object(env, queue);
  DispatchSourceState rec;
  rec.queue = queue;
  rec.handle = handle;
  rec.mask = mask;
  rec.type = *kind;
  // The merge rule says how events between two firings combine: signal counts are added, and flag
  // words of files and processes are or-ed. Timers and descriptor sources have none because their
  // data is set when they fire.
  rec.merge = *kind == SourceType::data_add || *kind == SourceType::signal ? Merge::add
              : *kind == SourceType::data_or || *kind == SourceType::vnode || *kind == SourceType::proc
                  ? Merge::bit_or
                  : Merge::none;
  if (file) {
    rec.file_device = file->first;
    rec.file_inode = file->second;
    // This count lets libdispatch_watching_files answer without a walk through the sources, so
    // file operations cost little while nothing is watched.
    state(env).vnode_sources++;
  }
  state(env).sources[src] = rec;
  return src;
}

DispatchSourceState* source(Environment& env, GuestAddr src) {
  auto it = state(env).sources.find(src);
  return it == state(env).sources.end() ? nullptr : &it->second;
}

void _dispatch_source_set_timer(Environment& env, GuestAddr src, uint64_t start, uint64_t interval, uint64_t) {
  DispatchSourceState* s = source(env, src);
  if (!s) return;
  auto due = deadline_of(env, start);
  // A start of forever disarms the timer and leaves next_fire as it was. An interval of forever
  // makes it fire once. An interval of 500000000 nanoseconds is kept as 0.5 seconds, and 0 is
  // raised to the shortest interval.
  s->armed = due.has_value();
  if (due) s->next_fire = *due;
  s->repeating = interval != kForever;
  s->interval = std::max(double(interval) / 1e9, kShortestInterval);
}

void set_handler(Environment& env, GuestAddr src, GuestAddr block, GuestAddr DispatchSourceState::*slot) {
  GuestAddr copy = block ? objc_block_copy(env, block) : 0;
  DispatchSourceState* s = source(env, src);
  if (!s) {
    objc_block_release(env, copy);
    return;
  }
  // The slot is chosen by the member pointer, so the three kinds of handler share this exchange.
  // The new block is in place before the old one is released, and the slot owns one copy at a
  // time.
  GuestAddr old = std::exchange(s->*slot, copy);
  if (old) objc_block_release(env, old);
}
void _dispatch_source_set_event_handler(Environment& env, GuestAddr src, GuestAddr block) {
  set_handler(env, src, block, &DispatchSourceState::handler);
  // The function is cleared after a block is set, and the function form clears the block, so a
  // source has at most one of the two.
  if (DispatchSourceState* s = source(env, src)) s->handler_function = 0;
}
void _dispatch_source_set_cancel_handler(Environment& env, GuestAddr src, GuestAddr block) {
  set_handler(env, src, block, &DispatchSourceState::cancel_handler);
  if (DispatchSourceState* s = source(env, src)) s->cancel_function = 0;
}
// The function forms replace a block handler and are called with the source's context.
void _dispatch_source_set_event_handler_f(Environment& env, GuestAddr src, GuestAddr function) {
  set_handler(env, src, 0, &DispatchSourceState::handler);
  if (DispatchSourceState* s = source(env, src)) s->handler_function = function;
}
void _dispatch_source_set_cancel_handler_f(Environment& env, GuestAddr src, GuestAddr function) {
  set_handler(env, src, 0, &DispatchSourceState::cancel_handler);
  if (DispatchSourceState* s = source(env, src)) s->cancel_function = function;
}

// The event handler's work item, block or function, for a source that has one.
std::optional<DispatchWorkItem> event_item(Environment& env, GuestAddr src, const DispatchSourceState& s) {
  // Each firing gets its own copy of the block. The app may replace the handler while an item
  // waits on the queue, and the item's copy keeps its code alive. For a function the context is
  // read now, at submission.
  if (s.handler) return DispatchWorkItem{DispatchWorkItem::Kind::Block, objc_block_copy(env, s.handler)};
  if (s.handler_function) return DispatchWorkItem{DispatchWorkItem::Kind::Function, s.handler_function, context_of(env, src)};
  return std::nullopt;
}

void _dispatch_source_cancel(Environment& env, GuestAddr src) {
  DispatchSourceState* s = source(env, src);
  if (!s || s->cancelled) return;
  s->cancelled = true;
  // The handler is moved out of its slot, so the work item takes over the reference and freeing
  // the source can't release it a second time. The cancelled flag set above makes a repeated
  // cancel do nothing.
  GuestAddr handler = std::exchange(s->cancel_handler, 0);
  GuestAddr function = std::exchange(s->cancel_function, 0);
  if (handler) libdispatch_enqueue(env, s->queue, {DispatchWorkItem::Kind::Block, handler});
  else if (function) libdispatch_enqueue(env, s->queue, {DispatchWorkItem::Kind::Function, function, context_of(env, src)});
}

int32_t _dispatch_source_testcancel(Environment& env, GuestAddr src) {
  DispatchSourceState* s = source(env, src);
  return s && s->cancelled ? 1 : 0;
}
// A word of the source's record, 0 for an address that is no source.
template <uint32_t DispatchSourceState::*Field>
uint32_t source_word(Environment& env, GuestAddr src) {
  DispatchSourceState* s = source(env, src);
  return s ? s->*Field : 0;
}
// A data source gathers what is merged (added, or or-ed) until the next main run-loop pass submits
// its handler, which then reads the gathered value; other sources ignore it.
void merge_event(DispatchSourceState& s, uint32_t value) {
  using Merge = DispatchSourceState::DataMerge;
  // A value of 0 doesn't cause a firing. Merging 1 and then 4 gives 5 under both rules, but 1 and
  // 1 gives 2 when added and 1 when or-ed.
  if (s.merge == Merge::none || s.cancelled || value == 0) return;
  s.merged = s.merge == Merge::add ? s.merged + value : s.merged | value;
  s.merged_pending = true;
}
void _dispatch_source_merge_data(Environment& env, GuestAddr src, uint32_t value) {
  DispatchSourceState* s = source(env, src);
  // The app may merge into the two data types alone; signal, file and process sources get their
  // values from the event functions further down.
  if (s && (s->type == SourceType::data_add || s->type == SourceType::data_or)) merge_event(*s, value);
}

// The registration handler runs once on the source's queue: at the first resume, or at once when
// it is set on a source already resumed.
void submit_registration(Environment& env, GuestAddr src) {
  DispatchSourceState* s = source(env, src);
  if (!s || s->cancelled) return;
  // Both slots are emptied on submission, which makes the handler run once and passes a block's
  // reference to the work item.
  GuestAddr block = std::exchange(s->registration_handler, 0);
  GuestAddr function = std::exchange(s->registration_function, 0);
  if (block) libdispatch_enqueue(env, s->queue, {DispatchWorkItem::Kind::Block, block});
  else if (function) libdispatch_enqueue(env, s->queue, {DispatchWorkItem::Kind::Function, function, context_of(env, src)});
}
void _dispatch_source_set_registration_handler(Environment& env, GuestAddr src, GuestAddr block) {
  set_handler(env, src, block, &DispatchSourceState::registration_handler);
  DispatchSourceState* s = source(env, src);
  if (!s) return;
  s->registration_function = 0;
  // If the source is already registered, the first resume has passed and would not submit this
  // handler, so it is done here.
  if (s->registered) submit_registration(env, src);
}
void _dispatch_source_set_registration_handler_f(Environment& env, GuestAddr src, GuestAddr function) {
  set_handler(env, src, 0, &DispatchSourceState::registration_handler);
  DispatchSourceState* s = source(env, src);
  if (!s) return;
  s->registration_function = function;
  if (s->registered) submit_registration(env, src);
}

// What a read or write source's descriptor has for it now: the bytes it can read (or the room to
// write), or nothing while it is not ready. A file is always ready (reading: the bytes from the
// position to its end), the console too (its input at its end); a socket of the offline device
// never is; a host pipe or socket as poll finds it.
std::optional<uint32_t> descriptor_ready(Environment& env, int32_t fd, bool write) {
  // For descriptor 0 the left side is true, so it is ready for reading with 0 bytes and not for
  // writing. For 1 and 2 it is false, which makes them ready for writing and not for reading.
  if (fd >= 0 && fd <= 2) return (fd == 0) != write ? std::optional<uint32_t>(0) : std::nullopt;
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e || e->socket || e->host_fd < 0) return std::nullopt;
  struct ::stat st;
  if (::fstat(e->host_fd, &st) != 0) return std::nullopt;
  if (S_ISREG(st.st_mode)) {
    if (write) return 0;
    off_t at = ::lseek(e->host_fd, 0, SEEK_CUR);
    // A file of 100 bytes read up to 40 reports 60. A position past the end gives 0, and a failed
    // seek counts as the start of the file.
    return uint32_t(std::clamp<int64_t>(int64_t(st.st_size) - (at < 0 ? 0 : at), 0, 0xFFFFFFFF));
  }
  struct pollfd p = {e->host_fd, short(write ? POLLOUT : POLLIN), 0};
  // The zero timeout makes this a test that returns at once, since a blocking poll would stop all
  // guest threads.
  if (::poll(&p, 1, 0) <= 0) return std::nullopt;
  if (write) return (p.revents & POLLOUT) ? std::optional<uint32_t>(0) : std::nullopt;
  int pending = 0;
  if (::ioctl(e->host_fd, FIONREAD, &pending) != 0) pending = 0;
  // A pipe whose other end was closed can be ready with no bytes pending; the 0 reported then lets
  // the handler find the end of the stream.
  return uint32_t(std::max(pending, 0));
}

uint32_t new_done_token(Environment& env, DispatchDoneHook hook) {
  DispatchState& s = state(env);
  uint32_t token = s.next_done_token++;
  // A token of 0 means that an item has none, so it is skipped when the counter wraps around.
  if (!token) token = s.next_done_token++;
  s.done_hooks[token] = std::move(hook);
  return token;
}


// Read and write sources fire while their descriptor is ready, one handler at a time: the next
// firing waits until the handler submitted last has run.
void fire_descriptor_sources(Environment& env) {
  // The ready sources are collected first and submitted afterwards, because submitting can change
  // the map that is being walked here.
  std::vector<std::pair<GuestAddr, uint32_t>> ready;
  for (const auto& [addr, s] : state(env).sources) {
    if (s.cancelled || s.suspension != 0 || s.in_flight || !(s.handler || s.handler_function)) continue;
    if (s.type != SourceType::read && s.type != SourceType::write) continue;
    if (auto n = descriptor_ready(env, int32_t(s.handle), s.type == SourceType::write)) ready.emplace_back(addr, *n);
  }
  for (auto [addr, n] : ready) {
    DispatchSourceState* s = source(env, addr);
    if (!s) continue;
    std::optional<DispatchWorkItem> item = event_item(env, addr, *s);
    s = source(env, addr);
    if (!item) continue;
    s->data = n;
    s->in_flight = true;
    // The hook names the source, so libdispatch_item_done can clear in_flight once the handler has
    // run. Without it the source would not fire again.
    item->done_token = new_done_token(env, DispatchDoneHook{addr, 0, {}});
    libdispatch_enqueue(env, s->queue, *item);
  }
}

void fire_sources(Environment& env, double now) {
  // Due and merged sources are listed before anything is submitted, so the walk isn't disturbed.
  // Suspended, cancelled or handlerless sources are passed over with their pending events kept.
  std::vector<GuestAddr> due, merged;
  bool descriptors = false;
  for (const auto& [addr, s] : state(env).sources) {
    if (s.cancelled || s.suspension != 0 || !(s.handler || s.handler_function)) continue;
    if (s.armed && s.next_fire <= now) due.push_back(addr);
    if (s.merged_pending) merged.push_back(addr);
    descriptors |= s.type == SourceType::read || s.type == SourceType::write;
  }
  if (descriptors) fire_descriptor_sources(env);
  for (GuestAddr addr : merged) {
    DispatchSourceState* s = source(env, addr);
    if (!s) continue;
    std::optional<DispatchWorkItem> item = event_item(env, addr, *s);
    s = source(env, addr);
    // The gathered value moves to data for the handler to read, and the sum starts again from 0.
    // Events merged after this moment belong to the next firing.
    s->data = std::exchange(s->merged, 0);
    s->merged_pending = false;
    if (item) libdispatch_enqueue(env, s->queue, *item);
  }
  for (GuestAddr addr : due) {
    DispatchSourceState* s = source(env, addr);
    if (!s) continue;
    std::optional<DispatchWorkItem> copy = event_item(env, addr, *s);
    s = source(env, addr);
    if (s->repeating) {
      // Missed firings are folded into one. With an interval of 1, next_fire 10.0 and now 12.5,
      // two whole intervals have passed, so data is 3. Next_fire becomes 11.0, which is still in
      // the past, and is set to 13.5. At now 10.1 data is 1 and next_fire 11.0, which keeps the
      // original rhythm.
      double n = std::floor((now - s->next_fire) / s->interval);
      n = std::clamp(n, 0.0, 4294967295.0);
      s->data = uint32_t(uint64_t(n) + 1);
      s->next_fire += s->interval;
      if (s->next_fire < now) s->next_fire = now + s->interval;
    } else {
      s->data = 1;
      // A timer that fires once is disarmed but stays a valid source, and setting it again arms
      // it.
      s->armed = false;
    }
    if (copy) libdispatch_enqueue(env, s->queue, *copy);
  }
}

// ---- OS_dispatch_object ----

GuestAddr OS_dispatch_object_retain(Environment& env, GuestAddr self, GuestAddr) {
  libdispatch_retain_object(env, self);
  return self;
}
void OS_dispatch_object_release(Environment& env, GuestAddr self, GuestAddr) { libdispatch_release_object(env, self); }
GuestAddr OS_dispatch_object_autorelease(Environment& env, GuestAddr self, GuestAddr) {
  objc_autorelease_reference(env, self);
  return self;
}
// The maps are searched one by one because the address alone doesn't tell the kind of object; an
// address found in none of them reports 1.
uint32_t OS_dispatch_object_retainCount(Environment& env, GuestAddr self, GuestAddr) {
  DispatchState& s = state(env);
  if (auto it = s.queues.find(self); it != s.queues.end()) return it->second.refs;
  if (auto it = s.sources.find(self); it != s.sources.end()) return it->second.refs;
  if (auto it = s.groups.find(self); it != s.groups.end()) return it->second.refs;
  if (auto it = s.semaphores.find(self); it != s.semaphores.end()) return it->second.refs;
  if (auto it = s.datas.find(self); it != s.datas.end()) return it->second.refs;
  if (auto it = s.channels.find(self); it != s.channels.end()) return it->second.refs;
  return 1;
}
// Nothing is done here because the memory is freed by libdispatch_release_object when the last
// reference goes.
void OS_dispatch_object_dealloc(Environment&, GuestAddr, GuestAddr) {}

GuestAddr build_main_queue(Environment& env) { return libdispatch_main_queue(env); }
// A 16-byte zero block made once, whose address is all that counts.
GuestAddr marker_block(Environment& env, GuestAddr DispatchState::*slot) {
  DispatchState& s = state(env);
  // The slot is filled once, so the address stays the same and can be compared with what the app
  // passes back.
  if (!(s.*slot)) {
    s.*slot = mem_static_alloc(env, 16);
    env.mem().fill(s.*slot, 0, 16);
  }
  return s.*slot;
}
GuestAddr build_attr_concurrent(Environment& env) { return marker_block(env, &DispatchState::attr_concurrent); }
GuestAddr build_source_type_timer(Environment& env) { return marker_block(env, &DispatchState::source_type_timer); }
GuestAddr build_source_type_data_add(Environment& env) { return marker_block(env, &DispatchState::source_type_data_add); }
GuestAddr build_source_type_data_or(Environment& env) { return marker_block(env, &DispatchState::source_type_data_or); }
template <size_t I>
GuestAddr build_source_type(Environment& env) {
  DispatchState& s = state(env);
  if (!s.source_types[I]) {
    GuestAddr block = mem_static_alloc(env, 16);
    env.mem().fill(block, 0, 16);
    state(env).source_types[I] = block;
  }
  return state(env).source_types[I];
}

// dispatch_main: the main thread becomes the main run loop for good, which runs the main queue's
// work, timers and sources and the other threads until the app ends the process.
void _dispatch_main(Environment& env) {
  if (env.current_thread) env_guest_crash(env, "dispatch_main called on a secondary thread");
  // The run loop is looked up by its symbol name and called as guest code. If it returns it is
  // entered again, so this function doesn't come back to its caller.
  const GuestAddr run = dyld_lookup_symbol(env, "_CFRunLoopRun").value_or(0);
  if (!run) env_guest_crash(env, "dispatch_main: the main run loop is missing");
  for (;;) env_call_guest(env, run, {});
}

// The names are symbol names, which carry one more leading underscore than the C functions. Three
// getters are served by source_word, each with its own field.
constexpr HostFunctionEntry kDispatchTable[] = {
    {"_dispatch_async", host_fn<&_dispatch_async>},
    {"_dispatch_async_f", host_fn<&_dispatch_async_f>},
    {"_dispatch_sync", host_fn<&_dispatch_sync>},
    {"_dispatch_sync_f", host_fn<&_dispatch_sync_f>},
    {"_dispatch_barrier_async", host_fn<&_dispatch_barrier_async>},
    {"_dispatch_barrier_async_f", host_fn<&_dispatch_barrier_async_f>},
    {"_dispatch_barrier_sync", host_fn<&_dispatch_barrier_sync>},
    {"_dispatch_barrier_sync_f", host_fn<&_dispatch_barrier_sync_f>},
    {"_dispatch_apply", host_fn<&_dispatch_apply>},
    {"_dispatch_apply_f", host_fn<&_dispatch_apply_f>},
    {"_dispatch_get_context", host_fn<&_dispatch_get_context>},
    {"_dispatch_set_context", host_fn<&_dispatch_set_context>},
    {"_dispatch_set_finalizer_f", host_fn<&_dispatch_set_finalizer_f>},
    {"_dispatch_source_set_event_handler_f", host_fn<&_dispatch_source_set_event_handler_f>},
    {"_dispatch_source_set_cancel_handler_f", host_fn<&_dispatch_source_set_cancel_handler_f>},
    {"_dispatch_source_testcancel", host_fn<&_dispatch_source_testcancel>},
    {"_dispatch_source_get_handle", host_fn<&source_word<&DispatchSourceState::handle>>},
    {"_dispatch_source_get_mask", host_fn<&source_word<&DispatchSourceState::mask>>},
    {"_dispatch_source_merge_data", host_fn<&_dispatch_source_merge_data>},
    {"_dispatch_once", host_fn<&_dispatch_once>},
    {"_dispatch_once_f", host_fn<&_dispatch_once_f>},
    {"_dispatch_get_global_queue", host_fn<&_dispatch_get_global_queue>},
    {"_dispatch_get_current_queue", host_fn<&_dispatch_get_current_queue>},
    {"_dispatch_queue_create", host_fn<&_dispatch_queue_create>},
    {"_dispatch_retain", host_fn<&_dispatch_retain>},
    {"_dispatch_release", host_fn<&_dispatch_release>},
    {"_dispatch_set_target_queue", host_fn<&_dispatch_set_target_queue>},
    {"_dispatch_queue_get_label", host_fn<&_dispatch_queue_get_label>},
    {"_dispatch_time", host_fn<&_dispatch_time>},
    {"_dispatch_walltime", host_fn<&_dispatch_walltime>},
    {"_dispatch_after", host_fn<&_dispatch_after>},
    {"_dispatch_after_f", host_fn<&_dispatch_after_f>},
    {"_dispatch_group_create", host_fn<&_dispatch_group_create>},
    {"_dispatch_group_enter", host_fn<&_dispatch_group_enter>},
    {"_dispatch_group_leave", host_fn<&_dispatch_group_leave>},
    {"_dispatch_group_async", host_fn<&_dispatch_group_async>},
    {"_dispatch_group_async_f", host_fn<&_dispatch_group_async_f>},
    {"_dispatch_group_wait", host_fn<&_dispatch_group_wait>},
    {"_dispatch_group_notify", host_fn<&_dispatch_group_notify>},
    {"_dispatch_group_notify_f", host_fn<&_dispatch_group_notify_f>},
    {"_dispatch_semaphore_create", host_fn<&_dispatch_semaphore_create>},
    {"_dispatch_semaphore_signal", host_fn<&_dispatch_semaphore_signal>},
    {"_dispatch_semaphore_wait", host_fn<&_dispatch_semaphore_wait>},
    {"_dispatch_source_create", host_fn<&_dispatch_source_create>},
    {"_dispatch_source_set_timer", host_fn<&_dispatch_source_set_timer>},
    {"_dispatch_source_set_event_handler", host_fn<&_dispatch_source_set_event_handler>},
    {"_dispatch_source_set_cancel_handler", host_fn<&_dispatch_source_set_cancel_handler>},
    {"_dispatch_source_cancel", host_fn<&_dispatch_source_cancel>},
    {"_dispatch_source_get_data", host_fn<&source_word<&DispatchSourceState::data>>},
    {"_dispatch_suspend", host_fn<&_dispatch_suspend>},
    {"_dispatch_resume", host_fn<&_dispatch_resume>},
    {"_dispatch_queue_set_specific", host_fn<&_dispatch_queue_set_specific>},
    {"_dispatch_queue_get_specific", host_fn<&_dispatch_queue_get_specific>},
    {"_dispatch_get_specific", host_fn<&_dispatch_get_specific>},
    {"_dispatch_source_set_registration_handler", host_fn<&_dispatch_source_set_registration_handler>},
    {"_dispatch_source_set_registration_handler_f", host_fn<&_dispatch_source_set_registration_handler_f>},
    {"_dispatch_main", host_fn<&_dispatch_main>},
};

// Each builder gives the address of a data symbol. The number given to build_source_type is the
// slot that source_type_of turns back into a type, so the two orders must change together.
constexpr DataSymbolEntry kDispatchData[] = {
    {"__dispatch_main_q", &build_main_queue},
    {"__dispatch_queue_attr_concurrent", &build_attr_concurrent},
    {"__dispatch_source_type_timer", &build_source_type_timer},
    {"__dispatch_source_type_data_add", &build_source_type_data_add},
    {"__dispatch_source_type_data_or", &build_source_type_data_or},
    {"__dispatch_source_type_read", &build_source_type<0>},
    {"__dispatch_source_type_write", &build_source_type<1>},
    {"__dispatch_source_type_vnode", &build_source_type<2>},
    {"__dispatch_source_type_signal", &build_source_type<3>},
    {"__dispatch_source_type_proc", &build_source_type<4>},
    {"__dispatch_source_type_mach_recv", &build_source_type<5>},
    {"__dispatch_source_type_mach_send", &build_source_type<6>},
};

constexpr HostMethod kObjectMethods[] = {
    {"retain", host_fn<&OS_dispatch_object_retain>},
    {"release", host_fn<&OS_dispatch_object_release>},
    {"autorelease", host_fn<&OS_dispatch_object_autorelease>},
    {"retainCount", host_fn<&OS_dispatch_object_retainCount>},
    {"dealloc", host_fn<&OS_dispatch_object_dealloc>},
};
// The methods sit on the base class and the others inherit them, so an Objective-C retain on a
// queue or a group reaches the same reference counts as dispatch_retain.
constexpr HostClassDescriptor kDispatchClasses[] = {
    {"OS_dispatch_object", {}, kObjectMethods, "NSObject"},
    {"OS_dispatch_queue", {}, {}, "OS_dispatch_object"},
    {"OS_dispatch_group", {}, {}, "OS_dispatch_object"},
    {"OS_dispatch_semaphore", {}, {}, "OS_dispatch_object"},
    {"OS_dispatch_source", {}, {}, "OS_dispatch_object"},
    {"OS_dispatch_data", {}, {}, "OS_dispatch_object"},
    {"OS_dispatch_io", {}, {}, "OS_dispatch_object"},
};

}  // namespace

// ---- time values ----

std::optional<double> libdispatch_time_to_deadline(uint64_t when, double now, double wall) {
  if (when == kForever) return std::nullopt;
  if (when == 0) return now;
  if (when & kTopBit) {
    // A wall time is turned into a distance from the present wall clock and added to the monotonic
    // one. With the wall at 1000 seconds, a time of 1005 and now at 50 the deadline is 55. A time
    // already past gives a deadline before now, which is due at once.
    double n = double(int64_t(0 - when));
    return now + (n - wall) / 1e9;
  }
  return double(when) / 1e9;
}

// A sum past the signed 64-bit range is no time at all: "forever", never a wrap into the past.
uint64_t libdispatch_time_add(uint64_t when, int64_t delta, int64_t now_ns) {
  if (when == kForever) return kForever;
  if (when & kTopBit) return wall_time_value(__int128(0 - when) + delta);  // later is more negative
  // The sum is made in 128 bits so that it can't wrap before it is checked. A start of 0 is
  // replaced by the present time.
  __int128 sum = __int128(when == 0 ? uint64_t(now_ns) : when) + delta;
  if (sum > std::numeric_limits<int64_t>::max()) return kForever;
  // The result is kept at 1 or more, since 0 would be read as now: 100 with a delta of -200 gives
  // 1.
  return sum < 1 ? 1 : uint64_t(sum);
}

// ---- objects ----

GuestAddr libdispatch_make_queue(Environment& env, std::string_view label, bool serial, bool main) {
  GuestAddr q = make_object(env, "OS_dispatch_queue", 64);
  DispatchQueueState rec;
  rec.label = utf8_lossy(label);
  rec.serial = serial;
  rec.main = main;
  state(env).queues[q] = std::move(rec);
  return q;
}

GuestAddr libdispatch_main_queue(Environment& env) {
  // Made on first use and then kept, so that the guest's main queue symbol and the calls here
  // agree on one address.
  if (!state(env).main_queue) {
    GuestAddr q = libdispatch_make_queue(env, "com.apple.main-thread", true, true);
    state(env).main_queue = q;
  }
  return state(env).main_queue;
}

// The item's references pass to the queue with this call: a block must come in already copied or
// retained, and is released after it has run.
void libdispatch_enqueue(Environment& env, GuestAddr queue, DispatchWorkItem item) {
  DispatchState& s = state(env);
  auto it = s.queues.find(queue);
  if (it == s.queues.end()) invalid_queue(env, queue);
  DispatchQueueState& q = it->second;
  if (q.main) {
    using K = DispatchWorkItem::Kind;
    using D = DeferredWork::Kind;
    DeferredWork w;
    // The word layouts differ: a group block has its group in the second word, and a group
    // function, whose second word is the context, has it in the third.
    switch (item.kind) {
      case K::Block: w = deferred(D::DispatchBlock, item.word1); break;
      case K::Function: w = deferred(D::DispatchFunction, item.word1, item.word2); break;
      case K::GroupBlock: w = deferred(D::GroupBlock, item.word1, 0, item.word2); break;
      case K::GroupFunction: w = deferred(D::GroupFunction, item.word1, item.word2, item.word3); break;
      case K::BlockWords:
        w = deferred(D::BlockWithWords, item.word1);
        w.words = item.words;
        break;
    }
    w.dispatch_done = item.done_token;
    libc_defer_append(env, std::move(w));
    return;
  }
  // Held items are started again by worker_done, queue_idle, release_held or _dispatch_resume,
  // depending on what held them.
  if (s.suspensions.count(queue) || (q.serial && q.busy)) {
    q.pending.push_back(item);
    return;
  }
  if (!q.serial) {
    // A barrier (on a queue the app made; on the global queues it is a plain item) waits for what
    // was submitted before it, and what follows waits for the barrier.
    const bool global = std::any_of(s.global_queues.begin(), s.global_queues.end(),
                                    [queue](const auto& g) { return g.second == queue; });
    if (!global && (item.barrier || q.barrier_running || !q.pending.empty())) {
      q.pending.push_back(item);
      // The item joins the list first and is then released from it at once if nothing stands in
      // the way, so a barrier on an idle queue starts immediately.
      return release_held(env, queue);
    }
    return pool_submit(env, queue, q, item);
  }
  start_worker(env, queue, q, item);
}

void libdispatch_retain_object(Environment& env, GuestAddr object) {
  DispatchState& s = state(env);
  if (auto it = s.queues.find(object); it != s.queues.end()) it->second.refs++;
  else if (auto it = s.sources.find(object); it != s.sources.end()) it->second.refs++;
  else if (auto it = s.groups.find(object); it != s.groups.end()) it->second.refs++;
  else if (auto it = s.semaphores.find(object); it != s.semaphores.end()) it->second.refs++;
  else libdispatch_retain_data_or_io(env, object);
}

void libdispatch_release_object(Environment& env, GuestAddr object) {
  DispatchState& s = state(env);
  // Data and channel objects have their own release, whose answer tells whether the object was one
  // of them.
  if (libdispatch_release_data_or_io(env, object)) return;
  if (auto it = s.semaphores.find(object); it != s.semaphores.end()) {
    if (it->second.refs > 1) {
      it->second.refs--;
      return;
    }
    s.semaphores.erase(it);
    free_object(env, object);
  } else if (auto it = s.groups.find(object); it != s.groups.end()) {
    if (it->second.refs > 1) {
      it->second.refs--;
      return;
    }
    // The waiting notifications are moved out before the group is erased. They will not be
    // submitted any more, so their block copies and the holds on their queues are given back.
    std::vector<DispatchNotifyItem> dropped = std::move(it->second.notify);
    s.groups.erase(it);
    free_object(env, object);
    for (const DispatchNotifyItem& n : dropped) {
      if (n.item.kind == DispatchWorkItem::Kind::Block) objc_block_release(env, n.item.word1);
      libdispatch_release_object(env, n.queue);
    }
  } else if (auto it = s.sources.find(object); it != s.sources.end()) {
    if (it->second.refs > 1) {
      it->second.refs--;
      return;
    }
    // The record is copied because the erase destroys it, and its handlers and queue are still
    // needed below. The queue is released last, which may free it in turn.
    DispatchSourceState rec = it->second;
    s.sources.erase(it);
    if (rec.type == DispatchSourceState::Type::vnode && s.vnode_sources) s.vnode_sources--;
    free_object(env, object);
    if (rec.handler) objc_block_release(env, rec.handler);
    if (rec.cancel_handler) objc_block_release(env, rec.cancel_handler);
    if (rec.registration_handler) objc_block_release(env, rec.registration_handler);
    libdispatch_release_object(env, rec.queue);
  } else if (auto it = s.queues.find(object); it != s.queues.end()) {
    DispatchQueueState& q = it->second;
    // A queue that is the main queue or still has work pending, pooled or running is not freed,
    // and its count doesn't fall below 1. Workers can therefore rely on finding its record.
    if (q.refs >= 2 || q.main || !q.pending.empty() || q.busy || q.pooled || q.running || q.barrier_running) {
      if (q.refs > 1) q.refs--;
      return;
    }
    // Global queues stay for the life of the process, since their addresses are kept for reuse.
    for (const auto& [id, queue] : s.global_queues)
      if (queue == object) return;
    if (q.label_copy) env_heap(env).free(q.label_copy);
    s.queues.erase(it);
    // The suspension count goes with the queue, so a new object at the same address doesn't start
    // out suspended.
    s.suspensions.erase(object);
    free_object(env, object);
  }
}

void libdispatch_after(Environment& env, double due, GuestAddr queue, DispatchWorkItem item) {
  libdispatch_retain_object(env, queue);
  DispatchState& s = state(env);
  // The append number in the key keeps entries with the same due time apart and in order. The
  // queue is held until the entry has been submitted.
  s.after.emplace(std::make_pair(due, s.after_appended++), DispatchAfterEntry{due, queue, item});
}

// The due entries are taken out first and then submitted in the order in which they were appended.
void libdispatch_fire_timers(Environment& env) {
  if (!env_state_if<DispatchState>(env)) return;
  const double now = env_monotonic_seconds(env);
  auto& after = state(env).after;
  std::vector<std::pair<uint64_t, DispatchAfterEntry>> due;
  while (!after.empty() && after.begin()->second.due <= now) {
    auto first = after.begin();
    due.emplace_back(first->first.second, first->second);
    after.erase(first);
  }
  // An entry due at 5.1 but appended before one due at 5.0 is submitted first when a single pass
  // at 6.0 finds both.
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [order, e] : due) {
    libdispatch_enqueue(env, e.queue, e.item);
    libdispatch_release_object(env, e.queue);
  }
  fire_sources(env, now);
}

std::optional<double> libdispatch_next_wakeup(Environment& env) {
  if (!env_state_if<DispatchState>(env)) return std::nullopt;
  std::optional<double> best;
  if (!state(env).after.empty()) best = state(env).after.begin()->second.due;
  for (const auto& [addr, s] : state(env).sources)
    if (!s.cancelled && s.suspension == 0 && (s.handler || s.handler_function)) {
      if (s.armed && (!best || s.next_fire < *best)) best = s.next_fire;
      // Merged data needs a pass right away, so the present time replaces a later timer.
      if (s.merged_pending) best = env_monotonic_seconds(env);
    }
  return best;
}

void libdispatch_group_leave(Environment& env, GuestAddr group) {
  auto it = state(env).groups.find(group);
  if (it == state(env).groups.end()) return;
  DispatchGroupState& g = it->second;
  // A leave at count 1 or below counts as the last one, and the count doesn't go under 0.
  bool was_last = g.count <= 1;
  if (g.count > 0) g.count--;
  if (!was_last) return;
  // The notifications are moved out first, because a submission could lead to new ones for the
  // same group; those wait for the next time it empties. Each release below matches the hold taken
  // in group_notify.
  std::vector<DispatchNotifyItem> items = std::move(g.notify);
  g.notify.clear();
  for (const DispatchNotifyItem& n : items) {
    libdispatch_enqueue(env, n.queue, n.item);
    libdispatch_release_object(env, n.queue);
  }
}

bool libdispatch_semaphore_try_take(Environment& env, GuestAddr semaphore) {
  auto it = state(env).semaphores.find(semaphore);
  if (it == state(env).semaphores.end())
    env_guest_crash(env, "dispatch_semaphore_wait on invalid semaphore " + hex_text(semaphore));
  // A value of 0 leaves the semaphore unchanged, so callers can repeat the attempt freely and the
  // value doesn't become negative here.
  if (it->second.value <= 0) return false;
  it->second.value--;
  return true;
}

DispatchState& libdispatch_state(Environment& env) { return state(env); }
GuestAddr libdispatch_make_object(Environment& env, std::string_view class_name, GuestSize size) {
  return make_object(env, class_name, size);
}
void libdispatch_free_object(Environment& env, GuestAddr object) { free_object(env, object); }
GuestAddr libdispatch_global_queue(Environment& env, int32_t identifier) { return global_queue(env, identifier); }
uint32_t libdispatch_done_token(Environment& env, DispatchDoneHook hook) { return new_done_token(env, std::move(hook)); }

void libdispatch_item_done(Environment& env, uint32_t token) {
  DispatchState& s = state(env);
  auto it = s.done_hooks.find(token);
  if (it == s.done_hooks.end()) return;
  // The hook is taken out of the map before it acts, so a token works once and new tokens can be
  // made while it runs. Clearing in_flight lets a descriptor source fire again on a later pass.
  DispatchDoneHook hook = std::move(it->second);
  s.done_hooks.erase(it);
  if (hook.source)
    if (DispatchSourceState* src = source(env, hook.source)) src->in_flight = false;
  for (GuestAddr obj : hook.releases) libdispatch_release_object(env, obj);
  if (hook.channel) libdispatch_io_step_done(env, hook.channel);
}

bool libdispatch_watching_files(Environment& env) {
  const DispatchState* s = env_state_if<DispatchState>(env);
  return s && s->vnode_sources;
}

namespace {
void file_identity_event(Environment& env, uint64_t device, uint64_t inode, uint32_t events) {
  for (auto& [addr, src] : state(env).sources)
    if (src.type == SourceType::vnode && src.file_device == device && src.file_inode == inode)
      merge_event(src, events & src.mask);
}
}  // namespace

void libdispatch_file_event(Environment& env, int host_fd, uint32_t events) {
  if (!libdispatch_watching_files(env)) return;
  if (auto id = file_identity(host_fd)) file_identity_event(env, id->first, id->second, events);
}

int64_t libdispatch_size_before_change(Environment& env, int host_fd) {
  struct ::stat st;
  // The answer -1 means that no file is watched or the size is unknown. Given to
  // libdispatch_file_changed it makes that call do nothing, which spares the second look at the
  // file.
  if (!libdispatch_watching_files(env) || ::fstat(host_fd, &st) != 0) return -1;
  return int64_t(st.st_size);
}

void libdispatch_file_changed(Environment& env, int host_fd, int64_t size_before, uint32_t events) {
  if (size_before < 0) return;
  struct ::stat st;
  // Growth is found by comparing sizes: from 100 to 150 bytes adds the extend flag, while an
  // overwrite in place reports just the events passed in.
  const bool grew = ::fstat(host_fd, &st) == 0 && int64_t(st.st_size) > size_before;
  libdispatch_file_event(env, host_fd, events | (grew ? kVnodeExtend : 0));
}

std::optional<DispatchFileId> libdispatch_watched_file(Environment& env, const char* host_path) {
  struct ::stat st;
  if (!libdispatch_watching_files(env) || ::stat(host_path, &st) != 0) return std::nullopt;
  // The identity can be taken before a change after which the path no longer leads to the file,
  // and handed to libdispatch_file_id_event later.
  return DispatchFileId{uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

void libdispatch_file_id_event(Environment& env, std::optional<DispatchFileId> file, uint32_t events) {
  if (file && libdispatch_watching_files(env)) file_identity_event(env, file->device, file->inode, events);
}

// A signal source counts the signals of its number; a process source watching the app's own
// process hears of each signal sent to it (DISPATCH_PROC_SIGNAL).
void libdispatch_signal_sent(Environment& env, int32_t sig) {
  if (!env_state_if<DispatchState>(env)) return;
  constexpr uint32_t kProcSignal = 0x08000000;
  for (auto& [addr, src] : state(env).sources) {
    // Each signal adds 1, so three signals before the next firing reach the handler as data 3. A
    // process source or-s a flag instead and shows that signals came, not how many.
    if (src.type == SourceType::signal && src.handle == uint32_t(sig)) merge_event(src, 1);
    if (src.type == SourceType::proc && src.handle == uint32_t(kLibcProcessId)) merge_event(src, kProcSignal & src.mask);
  }
}

std::span<const HostFunctionEntry> libc_dispatch_functions() { return kDispatchTable; }
std::span<const DataSymbolEntry> libc_dispatch_data_symbols() { return kDispatchData; }
std::span<const HostClassDescriptor> libc_dispatch_classes() { return kDispatchClasses; }

}  // namespace vh
