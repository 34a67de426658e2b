// How the core modules reach their parts of the one Environment. core/env.h defines the
// Environment and core/env.cpp these accessors; modules that only need a part take it through
// them, so they do not depend on the Environment's layout.
#pragma once
#include <cstdint>
#include <string_view>

namespace vh {

struct Environment;
class Cpu;
class GuestMemory;
class StaticDataRegion;
struct GuestCodeCache;
class GuestHeap;

Cpu& env_cpu(Environment& env);
GuestMemory& env_memory(Environment& env);  // the CPU's guest memory
StaticDataRegion& env_static_data(Environment& env);
GuestCodeCache& env_guest_code(Environment& env);
GuestHeap& env_heap(Environment& env);

// Writes the text to the host's standard error at once, whole (the trace, the statistics, the
// dispatcher's reports).
void env_write_trace(Environment& env, std::string_view text);
// Writes the bytes to the host's standard error under the one process-wide lock of that stream,
// and flushes it.
void host_write_stderr(std::string_view bytes);
// Ends the process with the status, at once (GuestProcessExit).
[[noreturn]] void env_end_process(Environment& env, uint32_t status);

}  // namespace vh
