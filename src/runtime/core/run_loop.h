// The crossing between guest code and host code in both directions.
//
// Guest to host: the CPU stops at SVC #i of trampoline i; the run loop hands i to the dispatcher,
// which calls the trampoline's HostFn. Host to guest: env_call_guest runs guest code in a nested
// run loop until it returns to the "<return to host>" trampoline (SVC #0). Calls nest freely.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// The unwinding with which the guest exception unwinder leaves host frames once it has set the
// CPU registers for a guest landing pad: it carries the handler frame's SP. The dispatcher whose
// guest frames hold that SP stops it and its run loop continues at the landing pad. Raised with a
// plain throw: it prints nothing by itself.
//
// longjmp leaves host frames the same way when its target frame lies outside the innermost guest
// call made by host code (a comparator, a block or a callback jumping back past the host function
// that called it): `jump` is set, the SP is the target's, and the dispatches it crosses add no
// report line, since a jump is the app's ordinary control flow.
struct GuestUnwindSignal {
  GuestAddr handler_sp;
  bool jump = false;
};

// The end of the process with a guest exit status (exit, or the entry point returning). It
// unwinds every host frame without any report; the command line's run ends the process with it.
struct GuestProcessExit {
  int status;
};

// Thrown by a leaf call answered inside the CPU's interrupt hook that needs the ordinary path
// after all (guest code, a wait, a thread turn): the call is abandoned and runs again from its
// start once the run has stopped. Host code never catches it.
struct HostCallRetry {};

// Inside a leaf call answered in the interrupt hook, abandons it for the ordinary path
// (HostCallRetry); elsewhere nothing. Call it before any guest-visible change.
void env_require_full_dispatch(Environment& env);

// The same without unwinding (a throw costs microseconds), for a host function that can return
// at once with nothing changed, registers included: one whose adapter writes no result (the
// sends write theirs by hand). True when it must return now; the interrupt hook then hands the
// call to the ordinary path. Elsewhere false. Nested in another host call it throws HostCallRetry.
bool env_defer_to_full_dispatch(Environment& env);

// Whether trampoline `index` holds a leaf host function (runtime/abi/host_fn.h).
bool env_host_call_is_leaf(Environment& env, uint32_t index);

// Lets the CPU answer the leaf host calls (host_fn.h) inside its hooks: at the SVC of their
// trampoline, and at its BX LR word, where the imports of leaf functions are bound.
void env_install_svc_hook(Environment& env);
// Every host call then stops the CPU and the run loop dispatches it (what benchmarks compare the
// hooks with).
void env_remove_svc_hook(Environment& env);
// After every run of the CPU: throws again what a call answered in the hook threw.
void env_rethrow_hook_failure(Environment& env);

// Calls the HostFn of trampoline `index`; an index without an entry is a guest crash.
void env_dispatch_host_call(Environment& env, uint32_t index);
// The run loops' dispatch of a call the CPU stopped at, at trampoline `index`'s SVC or its BX LR
// word: a leaf then goes on at LR (unless it moved the PC), since its BX LR word answers calls.
void env_dispatch_trampoline_call(Environment& env, uint32_t index);
// The name of the trampoline being dispatched, or "" outside any dispatch.
std::string env_current_host_call_name(const Environment& env);

// Runs the CPU from its current state until the guest executes SVC #0 of the return trampoline,
// dispatching every other host call on the way. CPU errors are guest crashes.
void env_run_until_return(Environment& env);

// The deepest nesting of host frames that guest code and guest data drive, the one bound of
// every host recursion: host calls dispatched inside host calls (guest code calling the host
// from a callback, host methods that host code runs in place, so every send from a collection
// to its members) and the levels of host walks over guest object graphs (HostNestingLevel)
// count together, and the level that would go past it stops the app with the guest crash
// "stack overflow: host code nested 16384 levels deep, reached in <host function>", as the phone's
// own stack would overflow long before. The emulation thread's stack is sized for it
// (cli/emulation_thread.h).
inline constexpr size_t kMaxNestedGuestCalls = 16384;

// One level of a host walk over a guest object graph that recurses without a host call of its
// own in between (a writer that reads the members' host state directly): it counts towards
// kMaxNestedGuestCalls while it lives. Taken on entering a container.
class HostNestingLevel {
 public:
  explicit HostNestingLevel(Environment& env);
  ~HostNestingLevel();
  HostNestingLevel(const HostNestingLevel&) = delete;
  HostNestingLevel& operator=(const HostNestingLevel&) = delete;

 private:
  Environment& env_;
};

// Calls guest code at target (bit 0 selects Thumb) with the argument words (4 and more go on the
// stack), and returns r0 | r1 << 32. Every register is as before the call afterwards.
uint64_t env_call_guest(Environment& env, GuestAddr target, std::span<const uint32_t> args);
inline uint64_t env_call_guest(Environment& env, GuestAddr target, std::initializer_list<uint32_t> args) {
  return env_call_guest(env, target, std::span<const uint32_t>(args.begin(), args.size()));
}

// The names of the imports bound to the unimplemented stub, sorted, without duplicates.
std::vector<std::string> env_unimplemented_imports(const Environment& env);

// ---- the fatal path ----

// Stops the emulation: the panic text is "guest crash: " + message, the core registers, cpsr,
// the registers that hold live objects, and the symbolised PC and LR.
[[noreturn]] void env_guest_crash(Environment& env, std::string_view message);

// Host code about to write [addr, addr + len) for the app (the C library's copies, fills and
// string writers): a byte there that guest stores may not write stops the app as the guest's own
// store does, with "WRITE_PROTECTED to <the first such address> at pc <pc>". Host code writing
// for itself (the loader, trampolines, runtime-made code) does not ask.
void env_check_guest_write(Environment& env, GuestAddr addr, uint64_t len);
// The stop itself, for a caller that asked GuestMemory::first_read_only on its own (at != 0).
[[noreturn]] void env_crash_write_protected(Environment& env, GuestAddr at);

// The most host memory one thing the guest grows may take (a string's text, a collection's
// members, a writer's output): the size of the guest heap, which nothing the phone holds could
// pass. Each owner counts the host bytes it spends on what it holds. Past the limit the app stops
// before host memory follows it.
inline constexpr uint64_t kGuestGrowthLimit = uint64_t(kHeapEnd) - kHeapBase;
[[noreturn]] void env_crash_too_large(Environment& env, uint64_t bytes, std::string_view what);
// Stops the app with "<what> of <bytes> bytes is too large" when bytes reach kGuestGrowthLimit
// ("NSMutableString: a text of 536870912 bytes is too large").
inline void env_check_growth(Environment& env, uint64_t bytes, std::string_view what) {
  if (bytes >= kGuestGrowthLimit) [[unlikely]]
    env_crash_too_large(env, bytes, what);
}

// The report lines a panic adds while it leaves the dispatch of trampoline `index`: the
// "  in <name> called from ..." line and, the first time in the process, the guest backtrace.
std::string env_dispatch_report(Environment& env, uint32_t index);

}  // namespace vh
