#include "runtime/core/thread.h"

#include <algorithm>

#include "common/panic.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"

namespace vh {

namespace {

constexpr uint32_t kThumbBit = 0x20;
constexpr uint32_t kArmClrex = 0xF57FF01F;
constexpr uint32_t kArmClrexStop = 0xEF000000 | kClrexStopSvc;

GuestAddr take_stack_slot(Environment& env) {
  SchedulerState& s = env.sched;
  if (!s.free_stacks.empty()) {
    GuestAddr base = s.free_stacks.back();
    s.free_stacks.pop_back();
    return base;
  }
  GuestAddr top = s.last_stack_top == 0 ? kThreadStackBase + kThreadStackSize : s.last_stack_top + kThreadStackSize;
  if (s.last_stack_top != 0 && (s.last_stack_top >= kThreadStackEnd || top > kThreadStackEnd))
    env_guest_crash(env, "out of guest thread stacks");
  s.last_stack_top = top;
  return top - kThreadStackSize;
}

// A thread change must not hand one thread's exclusive monitor to the next: an LDREX/STREX pair
// cut by a turn then fails its STREX and retries, instead of storing a value computed from what
// another thread has since changed.
void load_context(Environment& env, const CpuContext& context) {
  env.cpu->clear_exclusive_monitor(env.sched.clrex_code);
  env.cpu->restore_context(context);
}

size_t index_of(const Environment& env, uint32_t id) {
  for (size_t i = 0; i < env.threads.size(); i++)
    if (env.threads[i].id == id) return i;
  return env.threads.size();
}

// One turn of the thread at index i; the main thread's context is `main`.
void run_turn(Environment& env, size_t i, const CpuContext& main) {
  SchedulerState& s = env.sched;
  auto started = SchedClock::now();
  std::vector<GuestAddr> main_nested;
  main_nested.swap(env.nested_calls);

  load_context(env, env.threads[i].context);
  sched_swap_thread_cells(env, i, SwapDirection::In);
  env.current_thread = i;
  s.yield_requested = false;
  auto deadline = SchedClock::now() + s.turn_length;
  Cpu& cpu = *env.cpu;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - SchedClock::now()).count();
    if (left <= 0) break;
    CpuRunResult result = cpu.run(uint64_t(left));
    env_rethrow_hook_failure(env);
    if (auto* svc = std::get_if<CpuSvc>(&result)) {
      if (svc->number == 0) env_guest_crash(env, "thread returned through the host return trampoline");
      GuestAddr at = svc->pc - 4;
      if (at != dyld_trampoline_address(svc->number)) {
        cpu.set_pc(at);
        env_guest_crash(env, "svc #" + std::to_string(svc->number) + " at " + dyld_symbolize(env.linker, at) +
                                 " is not a host call");
      }
      env_dispatch_trampoline_call(env, svc->number);
      // A host function may have spawned threads: the record moved, its index did not.
      if (s.yield_requested) break;
    } else if (std::holds_alternative<CpuCallAnswered>(result)) {
      if (s.yield_requested) break;
    } else if (std::holds_alternative<CpuSliceExpired>(result)) {
      if (env.hooks.restart_interrupted_send) env.hooks.restart_interrupted_send(env);
      break;
    } else {
      env_guest_crash(env, std::get<CpuError>(result).text);
    }
  }

  size_t now_at = *env.current_thread;
  env.threads[now_at].context = cpu.save_context();
  sched_swap_thread_cells(env, now_at, SwapDirection::Out);
  env.current_thread.reset();
  s.yield_requested = false;
  load_context(env, main);
  env.nested_calls.swap(main_nested);
  s.thread_time += std::chrono::duration<double>(SchedClock::now() - started).count();
}

// After the turn of a finished thread: its slot, its joiners, and the record unless a join will
// collect its result.
void retire(Environment& env, size_t i, const CpuContext& main) {
  GuestThread& t = env.threads[i];
  if (!t.given_stack) env.sched.free_stacks.push_back(t.stack_base);
  for (uint32_t joiner : t.joiners)
    if (GuestThread* j = sched_find_thread(env, joiner)) j->wake_up.reset();
  // A joinable thread stays until it is joined, even when it asked for its NSThread object: the
  // join collects its result and the removal releases the object.
  if (!t.detached) return;
  bool had_object = t.thread_object != 0;
  sched_remove_thread(env, t.id);
  if (had_object) env.cpu->restore_context(main);
}

}  // namespace

uint32_t sched_spawn_thread(Environment& env, GuestAddr entry, std::span<const uint32_t> args,
                            GuestAddr thread_object, std::optional<GivenStack> stack) {
  SchedulerState& s = env.sched;
  if (s.thread_exit_addr == 0)
    s.thread_exit_addr = dyld_trampoline_address(dyld_register_host_trampoline(env, "<thread exit>", &sched_thread_exit));
  if (s.clrex_code == 0) {
    uint8_t code[8];
    for (int k = 0; k < 4; k++) code[k] = uint8_t(kArmClrex >> (8 * k)), code[4 + k] = uint8_t(kArmClrexStop >> (8 * k));
    s.clrex_code = guestcode_write(env, code, sizeof code);
  }

  GuestThread t;
  if (stack) {
    t.stack_base = stack->base;
    t.stack_size = stack->size;
    t.given_stack = true;
  } else {
    t.stack_base = take_stack_slot(env);
    t.stack_size = kThreadStackSize;
  }

  CpuContext c = env.cpu->save_context();
  c.r.fill(0);
  for (size_t k = 0; k < args.size() && k < 4; k++) c.r[k] = args[k];
  c.sp = ((t.stack_base + t.stack_size) & ~0xFu) - 64;
  c.lr = s.thread_exit_addr;
  c.pc = entry & ~1u;
  c.cpsr = (c.cpsr & ~kThumbBit) | ((entry & 1) ? kThumbBit : 0);
  t.context = c;
  t.id = ++s.next_thread_id;
  t.thread_object = thread_object;
  env.threads.push_back(std::move(t));
  return s.next_thread_id;
}

uint32_t sched_free_stack_slots(const Environment& env) {
  constexpr uint32_t kSlots = (kThreadStackEnd - kThreadStackBase) / kThreadStackSize;
  uint32_t held = 0;
  for (const GuestThread& t : env.threads) held += !t.given_stack && !t.finished;
  return held >= kSlots ? 0 : kSlots - held;
}

void sched_finish_current_thread(Environment& env, uint32_t result) {
  GuestThread& t = env.threads[*env.current_thread];
  t.result = result;
  t.finished = true;
  env.sched.yield_requested = true;
}

void sched_thread_exit(Environment& env) {
  uint32_t r0 = env.cpu->get_reg(0);
  if (!env.current_thread) {
    if (env.hooks.exit_process) env.hooks.exit_process(env, r0);
    env_end_process(env, r0);
  }
  sched_finish_current_thread(env, r0);
}

bool sched_run_threads(Environment& env) {
  if (env.current_thread) return false;
  env_require_full_dispatch(env);
  if (env.sched.dispatch_pool_pump) env.sched.dispatch_pool_pump(env);
  auto t0 = SchedClock::now();
  std::vector<uint32_t> runnable;
  for (const GuestThread& t : env.threads)
    if (!t.finished && t.suspend_count == 0 && (!t.wake_up || *t.wake_up <= t0)) runnable.push_back(t.id);
  if (runnable.empty()) return false;

  CpuContext main = env.cpu->save_context();
  bool ran = false;
  for (uint32_t id : runnable) {
    size_t i = index_of(env, id);
    if (i == env.threads.size()) continue;
    env.threads[i].wake_up.reset();
    ran = true;
    run_turn(env, i, main);
    i = index_of(env, id);
    if (i < env.threads.size() && env.threads[i].finished) retire(env, i, main);
  }
  return ran;
}

void sched_swap_thread_cells(Environment& env, size_t index, SwapDirection direction) {
  ThreadCells& cells = env.threads[index].cells;
  GuestMemory& mem = env.mem();
  for (auto swap : env.hooks.swap_thread_cells) swap(env, cells);

  SchedulerState& s = env.sched;
  if (s.pthread_self_cell && s.pthread_handle) {
    // After an exchange in, the record's thread runs; after one out, the main thread.
    uint32_t running = direction == SwapDirection::In ? env.threads[index].id : 0;
    mem.write_u32(s.pthread_self_cell, s.pthread_handle(env, running));
  }
}

std::optional<SchedClock::time_point> sched_next_wakeup(const Environment& env) {
  std::optional<SchedClock::time_point> best;
  auto now = SchedClock::now();
  for (const GuestThread& t : env.threads) {
    if (t.finished || t.suspend_count) continue;
    auto at = t.wake_up.value_or(now);
    if (!best || at < *best) best = at;
  }
  return best;
}

uint32_t sched_current_thread_id(const Environment& env) {
  return env.current_thread ? env.threads[*env.current_thread].id : 0;
}

GuestThread* sched_find_thread(Environment& env, uint32_t id) {
  size_t i = index_of(env, id);
  return i < env.threads.size() ? &env.threads[i] : nullptr;
}

void sched_remove_thread(Environment& env, uint32_t id) {
  size_t i = index_of(env, id);
  if (i == env.threads.size()) return;
  if (env.current_thread == i) panic("the running guest thread's record cannot be removed");
  if (env.sched.thread_removed) env.sched.thread_removed(env, env.threads[i]);
  GuestAddr object = env.threads[i].thread_object;
  env.threads.erase(env.threads.begin() + ptrdiff_t(i));
  if (env.current_thread && *env.current_thread > i) --*env.current_thread;
  std::erase_if(env.sched.waits, [&](const WaitRecord& w) { return w.thread_id == id; });
  if (object && env.hooks.release_object) env.hooks.release_object(env, object);
}

bool sched_any_unfinished(const Environment& env) {
  return std::any_of(env.threads.begin(), env.threads.end(), [](const GuestThread& t) { return !t.finished; });
}

}  // namespace vh
