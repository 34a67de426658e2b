#include "runtime/core/run_loop.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "common/panic.h"
#include "common/text.h"
#include "runtime/core/env.h"

namespace vh {

namespace {

constexpr uint64_t kSliceMicros = kSchedSliceMicros;
constexpr auto kThreadTurnEvery = std::chrono::milliseconds(4);

bool main_thread_with_others(const Environment& env) { return !env.current_thread && !env.threads.empty(); }

// Whether the dispatch at depth d (the nesting depth it started with) owns the landing frame.
// The outermost level owns every jump target: the guest code there has no host frame above it.
bool unwind_belongs_here(const Environment& env, size_t d, const GuestUnwindSignal& signal) {
  if (d > 0) return signal.handler_sp < env.nested_calls[d - 1];
  return signal.jump || signal.handler_sp != 0xFFFFFFFF;
}

void report_leaving_dispatch(Environment& env, uint32_t index) {
  env_write_trace(env, env_dispatch_report(env, index));
}

// A guest unwind (longjmp, a raised guest exception) thrown out of a host call dispatched at
// nesting depth `depth`: whether it lands in the guest code that made the call, which then goes
// on where the unwind put the PC.
bool unwind_lands_here(Environment& env, size_t depth, const GuestUnwindSignal& signal) {
  if (!unwind_belongs_here(env, depth, signal)) return false;
  if (env.nested_calls.size() > depth) env.nested_calls.resize(depth);
  // A jump made by a leaf (longjmp) leaves the PC on that leaf's BX LR word, which answers
  // calls: the guest goes on at the LR the jump set, as that word would take it.
  if (GuestAddr pc = env.cpu->get_pc(); (pc & 7) == 4 && pc - kTrampolineBase < kTrampolineEnd - kTrampolineBase &&
                                        env_host_call_is_leaf(env, (pc - kTrampolineBase) / 8))
    env.cpu->set_pc(env.cpu->get_lr());
  return true;
}

// Every 64th host call of the main thread, once 4 ms passed since the last turn, the other
// threads get one.
bool thread_turn_due(Environment& env) {
  if (!main_thread_with_others(env) || (++env.host_call_counter & 63) != 0) return false;
  auto now = std::chrono::steady_clock::now();
  if (now - env.last_thread_turn < kThreadTurnEvery) return false;
  env.last_thread_turn = now;
  return true;
}

// Tracing, statistics and the plain engine keep every call on the ordinary path (the guest's
// CPU time there excludes host calls), and so does a call inside another answered in a hook.
bool ordinary_path_only(const Environment& env) {
  return env.options.trace || env.options.stats || env.options.plain_engine || env.in_svc_hook;
}

// Runs host function `fn` of trampoline `index` for a dispatch that made `index` the current
// call (`saved`: the one before) with `depth` guest calls below it, and ends the dispatch the
// way it ends: a guest unwind that lands in the caller goes on there, a failure gets the
// dispatch's line. `account` runs as the call ends, whichever way.
template <class Account>
void run_host_fn(Environment& env, uint32_t index, HostFn fn, size_t depth, std::optional<uint32_t> saved,
                 Account&& account) {
  try {
    fn(env);
  } catch (const GuestUnwindSignal& signal) {
    account();
    env.current_host_call = saved;
    if (unwind_lands_here(env, depth, signal)) return;
    if (!signal.jump) report_leaving_dispatch(env, index);
    throw;
  } catch (const Panic&) {
    account();
    env.current_host_call = saved;
    report_leaving_dispatch(env, index);
    throw;
  } catch (const HostCallRetry&) {
    env.current_host_call = saved;
    throw;
  }
  account();
  env.current_host_call = saved;
}

// The end of a leaf call answered inside the engine once its host function has returned: a call
// that abandoned itself for the ordinary path stops for the run loop, and a due thread turn stops
// once the call is answered.
[[gnu::always_inline]] inline CpuSvcAnswer end_leaf(Environment& env) {
  if (std::exchange(env.hook_retry, false)) [[unlikely]]
    return CpuSvcAnswer::stop;
  // The main thread alone never turns: its calls skip the turn's clock.
  if (env.current_thread ? env.sched.yield_requested : !env.threads.empty() && thread_turn_due(env)) [[unlikely]] {
    env.turn_pending = !env.current_thread;
    return CpuSvcAnswer::answered_stop;
  }
  return CpuSvcAnswer::answered;
}

// What a leaf call threw, from the handler that caught it: what env_dispatch_host_call does with
// it (a guest unwind that lands in the caller goes on there, a failure gets the dispatch's line),
// then the hook's answer. What the run must see waits in hook_failure for the run to end: no
// exception crosses the engine's frames.
[[gnu::noinline, gnu::cold]] CpuSvcAnswer leaf_threw(Environment& env, uint32_t index, size_t depth,
                                                     std::optional<uint32_t> saved) {
  try {
    try {
      throw;
    } catch (const GuestUnwindSignal& signal) {
      env.current_host_call = saved;
      if (!unwind_lands_here(env, depth, signal)) {
        if (!signal.jump) report_leaving_dispatch(env, index);
        throw;
      }
    } catch (const Panic&) {
      env.current_host_call = saved;
      report_leaving_dispatch(env, index);
      throw;
    }
  } catch (const HostCallRetry&) {
    env.current_host_call = saved;
    env.in_svc_hook = false;
    return CpuSvcAnswer::stop;
  } catch (...) {
    env.in_svc_hook = false;
    env.hook_failure = std::current_exception();
    return CpuSvcAnswer::answered_stop;
  }
  env.in_svc_hook = false;
  return end_leaf(env);
}

// A leaf host call answered inside the engine, in one of its hooks, exactly as the run loop would
// dispatch it, less what a leaf there cannot need: tracing and statistics keep every call on the
// ordinary path, and a leaf calls no guest code, so it adds no nesting level (the guest calls
// below it are those of its caller). A host call the leaf makes in turn is one level deeper than
// svc_hook_depth. One frame from the hook to the host function: this is every leaf call's path.
[[gnu::always_inline]] inline CpuSvcAnswer answer_leaf(Environment& env, uint32_t number, HostFn fn) {
  const size_t depth = env.nested_calls.size();
  const std::optional<uint32_t> saved = std::exchange(env.current_host_call, number);
  env.in_svc_hook = true;
  env.svc_hook_depth = env.host_call_depth;
  try {
    fn(env);
  } catch (...) {
    return leaf_threw(env, number, depth, saved);
  }
  env.current_host_call = saved;
  env.in_svc_hook = false;
  return end_leaf(env);
}

// The CPU's SVC hook: the leaf calls that arrive at their trampoline's SVC word (host methods,
// whose IMPs are that word, and the literals of runtime-made code).
CpuSvcAnswer answer_in_hook(void* context, uint32_t number, uint32_t pc) {
  Environment& env = *static_cast<Environment*>(context);
  const uint32_t slot = number - kFirstLeafTrampoline;
  if (slot >= env.linker.leaf_trampolines.size() || ordinary_path_only(env)) [[unlikely]]
    return CpuSvcAnswer::stop;
  if (pc - 4 != dyld_trampoline_address(number)) [[unlikely]]
    return CpuSvcAnswer::stop;  // the run loop reports the stray SVC
  return answer_leaf(env, number, env.linker.leaf_trampolines[slot].function);
}

// The CPU's return-word hook: the leaf C functions, whose imports are bound to their
// trampoline's BX LR word. Every other trampoline's calls arrive at its SVC, and the BX LR after
// it only returns.
CpuSvcAnswer answer_at_return_word(void* context, uint32_t number) {
  Environment& env = *static_cast<Environment*>(context);
  const uint32_t slot = number - kFirstLeafTrampoline;
  if (slot >= env.linker.leaf_trampolines.size()) [[unlikely]]
    return CpuSvcAnswer::pass;
  if (ordinary_path_only(env)) [[unlikely]]
    return CpuSvcAnswer::stop;
  return answer_leaf(env, number, env.linker.leaf_trampolines[slot].function);
}

// Without the hooks' answers: a leaf call that reaches its BX LR word stops the CPU for the run
// loop, as every call does at its SVC.
CpuSvcAnswer stop_at_return_word(void* context, uint32_t number) {
  return env_host_call_is_leaf(*static_cast<Environment*>(context), number) ? CpuSvcAnswer::stop
                                                                            : CpuSvcAnswer::pass;
}

}  // namespace

void env_require_full_dispatch(Environment& env) {
  if (env.in_svc_hook) [[unlikely]]
    throw HostCallRetry{};
}

bool env_defer_to_full_dispatch(Environment& env) {
  if (!env.in_svc_hook) [[likely]]
    return false;
  // A call nested in another host call cannot end its caller's work: that needs the unwinding.
  if (env.host_call_depth != env.svc_hook_depth) throw HostCallRetry{};
  env.hook_retry = true;
  return true;
}

bool env_host_call_is_leaf(Environment& env, uint32_t index) {
  return index - kFirstLeafTrampoline < env.linker.leaf_trampolines.size();
}

void env_install_svc_hook(Environment& env) {
  env.cpu->set_svc_hook(&answer_in_hook, &env);
  env.cpu->set_return_word_hook(&answer_at_return_word);
}

void env_remove_svc_hook(Environment& env) {
  env.cpu->set_svc_hook(nullptr, &env);
  env.cpu->set_return_word_hook(&stop_at_return_word);
}

void env_dispatch_trampoline_call(Environment& env, uint32_t index) {
  // Only a leaf's BX LR word answers calls; every other call returns through its own.
  if (index < kFirstLeafTrampoline) [[likely]]
    return env_dispatch_host_call(env, index);
  env.cpu->forget_jump();
  env_dispatch_host_call(env, index);
  if (env_host_call_is_leaf(env, index)) env.cpu->return_from_call(dyld_trampoline_address(index));
}

void env_rethrow_hook_failure(Environment& env) {
  if (env.hook_failure) [[unlikely]]
    std::rethrow_exception(std::exchange(env.hook_failure, nullptr));
}

namespace {

// Each level holds a chain of host frames: past the limit the emulation thread's stack would
// overflow, so a runaway recursion through host code, or a host walk down a guest graph that is
// too deep or holds itself, ends here as a guest crash before the host stack runs out.
[[noreturn]] void crash_stack_overflow(Environment& env) {
  env_guest_crash(env, "stack overflow: host code nested " + std::to_string(kMaxNestedGuestCalls) +
                           " levels deep, reached in " + env_current_host_call_name(env));
}
inline void check_host_nesting(Environment& env, size_t levels) {
  if (levels + env.host_walk_depth >= kMaxNestedGuestCalls) [[unlikely]]
    crash_stack_overflow(env);
}

}  // namespace

HostNestingLevel::HostNestingLevel(Environment& env) : env_(env) {
  check_host_nesting(env, env.host_call_depth);
  env.host_walk_depth++;
}
HostNestingLevel::~HostNestingLevel() { env_.host_walk_depth--; }

void env_dispatch_host_call(Environment& env, uint32_t index) {
  const HostTrampoline* t = dyld_trampoline(env.linker, index);
  if (!t) env_guest_crash(env, "svc #" + std::to_string(index) + " has no host function");
  HostFn fn = t->function;
  std::optional<uint32_t> saved = env.current_host_call;
  env.current_host_call = index;
  check_host_nesting(env, env.host_call_depth);
  struct Level {
    uint32_t& depth;
    explicit Level(uint32_t& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(env.host_call_depth);
  size_t depth = env.nested_calls.size();
  if (env.options.trace) [[unlikely]]
    env_trace_host_call(env, index);
  // Accounting reads the clock only while statistics are on; calls that end by a panic count too.
  std::optional<std::chrono::steady_clock::time_point> began;
  if (env.options.stats) [[unlikely]]
    began = std::chrono::steady_clock::now();
  auto account = [&] {
    if (began) env_account_host_call(env, index, std::chrono::steady_clock::now() - *began);
  };
  run_host_fn(env, index, fn, depth, saved, account);
}

std::string env_current_host_call_name(const Environment& env) {
  if (!env.current_host_call) return {};
  const HostTrampoline* t = dyld_trampoline(env.linker, *env.current_host_call);
  return t ? t->name : std::string();
}

void env_run_until_return(Environment& env) {
  env_require_full_dispatch(env);
  Cpu& cpu = *env.cpu;
  for (;;) {
    bool sliced = env.options.stats || main_thread_with_others(env);
    CpuRunResult result;
    if (env.options.stats) [[unlikely]] {
      auto began = std::chrono::steady_clock::now();
      result = cpu.run(kSliceMicros);
      env.stats.guest_cpu_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      if (std::holds_alternative<CpuSliceExpired>(result)) env_sample_pc(env);
    } else {
      result = sliced ? cpu.run(kSliceMicros) : cpu.run_unbounded();
    }
    env_rethrow_hook_failure(env);
    if (auto* svc = std::get_if<CpuSvc>(&result)) [[likely]] {
      // Only the SVC of the trampoline of its own number is a host call: an SVC anywhere else
      // (the raw system-call idiom of some apps) would hand garbage to trampoline n.
      GuestAddr at = svc->pc - 4;
      if (at != dyld_trampoline_address(svc->number)) [[unlikely]] {
        cpu.set_pc(at);
        env_guest_crash(env, "svc #" + std::to_string(svc->number) + " at " + dyld_symbolize(env.linker, at) +
                                 " is not a host call");
      }
      if (svc->number == 0) return;
      env_dispatch_trampoline_call(env, svc->number);
      if (thread_turn_due(env)) sched_run_threads(env);
    } else if (std::holds_alternative<CpuCallAnswered>(result)) {
      if (std::exchange(env.turn_pending, false)) sched_run_threads(env);
    } else if (std::holds_alternative<CpuSliceExpired>(result)) {
      env.turn_pending = false;  // a call answered as the slice ended: this turn is the one due
      if (main_thread_with_others(env)) {
        if (env.hooks.restart_interrupted_send) env.hooks.restart_interrupted_send(env);
        env.last_thread_turn = std::chrono::steady_clock::now();
        sched_run_threads(env);
      }
    } else {
      env_guest_crash(env, std::get<CpuError>(result).text);
    }
  }
}

uint64_t env_call_guest(Environment& env, GuestAddr target, std::span<const uint32_t> args) {
  env_require_full_dispatch(env);
  Cpu& cpu = *env.cpu;
  check_host_nesting(env, env.nested_calls.size());
  uint32_t s = cpu.get_sp();
  uint32_t stacked = args.size() > 4 ? uint32_t(args.size() - 4) : 0;
  uint32_t n = ((s - 4 * stacked) & ~7u) - 64;
  for (uint32_t k = 0; k < stacked; k++) env.mem().write_u32(n + 4 * k, args[4 + k]);
  // The caller's state comes back when the call returns; a call left by an exception (a guest
  // exception's landing pad, a crash) leaves the registers as the exception set them.
  CpuKeptState kept(cpu);
  cpu.enter_call(target, args, n, kReturnToHost);
  env.nested_calls.push_back(s);
  env_run_until_return(env);
  if (!env.nested_calls.empty()) env.nested_calls.pop_back();
  uint64_t result = cpu.get_result();
  kept.restore_at_end();
  return result;
}

std::vector<std::string> env_unimplemented_imports(const Environment& env) {
  return dyld_unimplemented_import_names(env.linker);
}

// ---- the fatal path ----

namespace {

std::string guest_backtrace(Environment& env) {
  std::string out;
  const GuestMemory& mem = env.mem();
  uint32_t f = env.cpu->get_reg(7);
  for (int i = 0; i < 24; i++) {
    if (f < kGuestLowLimit || f % 4 != 0 || uint64_t(f) + 8 > kGuestMemorySize) break;
    uint32_t next = mem.read_u32(f), ret = mem.read_u32(f + 4);
    if (ret == 0) break;
    out += "vornhaven:   frame " + dyld_symbolize(env.linker, ret) + "\n";
    if (next <= f) break;
    f = next;
  }
  return out;
}

}  // namespace

void env_crash_too_large(Environment& env, uint64_t bytes, std::string_view what) {
  env_guest_crash(env, std::string(what) + " of " + std::to_string(bytes) + " bytes is too large");
}

void env_guest_crash(Environment& env, std::string_view message) {
  CpuContext c = env.cpu->save_context();
  uint32_t regs[16];
  for (int i = 0; i < 13; i++) regs[i] = c.r[i];
  regs[13] = c.sp, regs[14] = c.lr, regs[15] = c.pc;
  std::string report = "guest crash: " + std::string(message) + "\n";
  for (int i = 0; i < 16; i++) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "  r%-2d = %s", i, hex_text(regs[i], 8).c_str());
    report += buf;
    if (i % 4 == 3) report += "\n";
  }
  report += "  cpsr = " + hex_text(c.cpsr, 8) + "\n";
  std::string objects;
  for (int i = 0; i < 13 && env.hooks.live_object_class_name; i++)
    if (auto cls = env.hooks.live_object_class_name(env, regs[i]))
      objects += (objects.empty() ? "" : " ") + ("r" + std::to_string(i) + "=" + *cls);
  if (!objects.empty()) report += "  objects: " + objects + "\n";
  report += "  pc   in " + dyld_symbolize(env.linker, c.pc) + "\n";
  report += "  lr   in " + dyld_symbolize(env.linker, c.lr) + "\n";
  panic(report);
}

void env_crash_write_protected(Environment& env, GuestAddr at) {
  env_guest_crash(env, "WRITE_PROTECTED to " + hex_text(at) + " at pc " + hex_text(env.cpu->get_pc()));
}

void env_check_guest_write(Environment& env, GuestAddr addr, uint64_t len) {
  if (GuestAddr at = env.cpu->memory().first_read_only(addr, len)) [[unlikely]] env_crash_write_protected(env, at);
}

std::string env_dispatch_report(Environment& env, uint32_t index) {
  const HostTrampoline* t = dyld_trampoline(env.linker, index);
  std::string name = t ? t->name : "";
  std::string thread;
  if (env.current_thread && *env.current_thread < env.threads.size())
    thread = " on thread " + std::to_string(env.threads[*env.current_thread].id);
  std::string line = "vornhaven:   in " + name + " called from " + dyld_symbolize(env.linker, env.cpu->get_lr()) +
                     thread + " (guest pc " + dyld_symbolize(env.linker, env.cpu->get_pc()) + ")\n";
  if (!env.backtrace_printed) {
    env.backtrace_printed = true;
    line += guest_backtrace(env);
  }
  return line;
}

}  // namespace vh
