// What the Objective-C runtime needs of the emulator core, beyond env_core.h. The core defines
// these (core/env.cpp, run_loop.cpp, dyld.cpp); the runtime reaches the rest of the process only
// through them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/core/env_core.h"

namespace vh {

struct MachOImage;

// The app's parsed executable (its sections hold the Objective-C metadata).
const MachOImage& env_app_image(Environment& env);
// The run's trace flag, and the writer of trace lines (the host's standard error).
bool env_trace_enabled(Environment& env);
bool env_stats_enabled(Environment& env);
// Every shortcut off (RunOptions::plain_engine): sends take the host path, -init and -dealloc too.
bool env_plain_engine(Environment& env);
void env_write_trace(Environment& env, std::string_view text);
// Whether a secondary guest thread is running (its blocking host calls are repeated later).
bool env_on_secondary_thread(Environment& env);
// Whether a host call asked to end the running thread's turn after it (a blocking wait that runs
// again later, a yield).
bool env_yield_requested(Environment& env);
// The guest SP of every host-to-guest call in progress, innermost last. A host method that the
// runtime runs in place for host code enters one too, so blocking waits see the nesting.
std::vector<GuestAddr>& env_nested_calls(Environment& env);

// Appends a host trampoline; its address is 0x0F000000 + 8 * the number returned.
uint32_t dyld_register_host_trampoline(Environment& env, std::string_view name, HostFn function);
uint32_t dyld_register_host_trampoline(Environment& env, std::string_view name, HostFn function, HostCallKind kind);
// The address a known symbol resolves to, or nothing.
std::optional<GuestAddr> dyld_lookup_symbol(Environment& env, std::string_view name);
// The same with the linker's text when the symbol cannot be resolved.
std::variant<GuestAddr, std::string> dyld_resolve_symbol(Environment& env, std::string_view name);

// Whether trampoline `index` holds a leaf host function (runtime/abi/host_fn.h).
bool env_host_call_is_leaf(Environment& env, uint32_t index);
// Inside a leaf call answered in the CPU's interrupt hook, abandons it for the ordinary path
// (runtime/core/run_loop.h); elsewhere nothing. Called before any guest-visible change.
void env_require_full_dispatch(Environment& env);
// The same for a call that returns at once when it answers true (runtime/core/run_loop.h).
bool env_defer_to_full_dispatch(Environment& env);

// Calls the HostFn of trampoline `index`, traced and timed as a host call of its own.
void env_dispatch_host_call(Environment& env, uint32_t index);
// Runs the CPU from its current state until the guest returns to the host (SVC #0).
void env_run_until_return(Environment& env);
// A nested call of guest code; returns r0 | r1 << 32. Every register is as before afterwards.
uint64_t env_call_guest(Environment& env, GuestAddr target, std::span<const uint32_t> args);
inline uint64_t objc_call_guest(Environment& env, GuestAddr target, std::initializer_list<uint32_t> args) {
  return env_call_guest(env, target, std::span<const uint32_t>(args.begin(), args.size()));
}
// The fatal path: the "guest crash: " report with the message.
[[noreturn]] void env_guest_crash(Environment& env, std::string_view message);

}  // namespace vh
