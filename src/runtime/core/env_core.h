// How the core modules reach their parts of the one Environment. core/env.h defines the
// Environment and core/env.cpp these accessors; modules that only need a part take it through
// them, so they do not depend on the Environment's layout.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;
class Cpu;
class GuestMemory;
class StaticDataRegion;
struct GuestCodeCache;
class GuestHeap;
struct GuestFileSystem;
struct MachOImage;

Cpu& env_cpu(Environment& env);
GuestMemory& env_memory(Environment& env);  // the CPU's guest memory: the app's, writes checked
// The same bytes for the loader's and the runtime's own writes into pages the app may only read
// (Cpu::system_memory): never for a write the app asked for.
GuestMemory& env_system_memory(Environment& env);
StaticDataRegion& env_static_data(Environment& env);
GuestCodeCache& env_guest_code(Environment& env);
GuestHeap& env_heap(Environment& env);
GuestFileSystem& env_fs(Environment& env);

// Writes the text to the host's standard error at once, whole (the trace, the statistics, the
// dispatcher's reports).
void env_write_trace(Environment& env, std::string_view text);
// Writes the bytes to the host's standard error under the one process-wide lock of that stream,
// and flushes it.
void host_write_stderr(std::string_view bytes);
// Ends the process with the status, at once (GuestProcessExit).
[[noreturn]] void env_end_process(Environment& env, uint32_t status);

// The run's options and the process's facts, for the libraries above (core/env.cpp).
// The run's trace and statistics flags.
bool env_trace_enabled(Environment& env);
bool env_stats_enabled(Environment& env);
// Every shortcut off (RunOptions::plain_engine): sends take the host path, -init and -dealloc too.
bool env_plain_engine(Environment& env);
// The app's parsed executable (its sections hold the Objective-C metadata).
const MachOImage& env_app_image(Environment& env);
// The guest address of the app's __TEXT segment (its Mach-O header), or 0x1000 without one.
GuestAddr env_app_header(Environment& env);
// The app's name as the system shows it (display name, bundle name or executable name).
std::string env_app_display_name(Environment& env);
// The guest address of the NULL-terminated envp array written at process start (0 before).
GuestAddr env_start_envp(Environment& env);
// Whether the device is an iPad (decided from Info.plist's UIDeviceFamily when the process starts).
bool env_ipad(Environment& env);
// Seconds since the emulator started, on the host's monotonic clock.
double env_monotonic_seconds(Environment& env);
// Whether a secondary guest thread is running (its blocking host calls are repeated later).
bool env_on_secondary_thread(Environment& env);
// Whether a host call asked to end the running thread's turn after it (a blocking wait that runs
// again later, a yield).
bool env_yield_requested(Environment& env);
// The guest SP of every host-to-guest call in progress, innermost last. A host method that the
// runtime runs in place for host code enters one too, so blocking waits see the nesting.
std::vector<GuestAddr>& env_nested_calls(Environment& env);

}  // namespace vh
