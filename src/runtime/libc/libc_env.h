// What the C library needs of the emulator core, beyond env_core.h. The core defines these
// (core/env.cpp, run_loop.cpp), and env_libc sits beside the C library's state (libc/state.cpp);
// the C library's modules reach the rest of the process only through them.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/core/env_core.h"

namespace vh {

class GuestHeap;
struct GuestFileSystem;
struct LibcState;

GuestHeap& env_heap(Environment& env);
LibcState& env_libc(Environment& env);
GuestFileSystem& env_fs(Environment& env);

// A nested call of guest code: r0-r3 from the first four words, the rest on a fresh stack area;
// returns r0 | r1 << 32 once the guest returns to the host. Every other register is restored.
uint64_t env_call_guest(Environment& env, GuestAddr target, std::span<const uint32_t> args);

// The fatal path: the "guest crash: " report with the message, exit status 101.
[[noreturn]] void env_guest_crash(Environment& env, std::string_view message);

// Ends the emulated process with the status as the host's exit code (all 32 bits); nothing of
// the guest runs afterwards. The C library calls it after its exit handlers and the flush.
[[noreturn]] void env_end_process(Environment& env, uint32_t status);

// The run's trace flag.
bool env_trace_enabled(Environment& env);
// The guest address of the NULL-terminated envp array written at process start (0 before).
GuestAddr env_start_envp(Environment& env);
// The guest address of the app's __TEXT segment (its Mach-O header), or 0x1000 without one.
GuestAddr env_app_header(Environment& env);
// The app's name as the system shows it (display name, bundle name or executable name).
std::string env_app_display_name(Environment& env);
// Seconds since the emulator started, on the host's monotonic clock.
double env_monotonic_seconds(Environment& env);
// Whether the device is an iPad (decided from Info.plist's UIDeviceFamily when the process starts).
bool env_ipad(Environment& env);

}  // namespace vh
