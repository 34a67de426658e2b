// How the core modules reach their parts of the one Environment. The environment module
// defines the Environment and these accessors; modules that only need a part take it through
// them, so they do not depend on the Environment's layout.
#pragma once
#include <cstdint>
#include <string_view>

namespace vh {

struct Environment;
class Cpu;
class StaticDataRegion;
struct GuestCodeCache;
class GuestHeap;

Cpu& env_cpu(Environment& env);
StaticDataRegion& env_static_data(Environment& env);
GuestCodeCache& env_guest_code(Environment& env);
GuestHeap& env_heap(Environment& env);

// Writes the text to the host's standard error at once, whole (the trace, the statistics, the
// dispatcher's reports).
void env_write_trace(Environment& env, std::string_view text);
// Ends the process with the status, at once (GuestProcessExit).
[[noreturn]] void env_end_process(Environment& env, uint32_t status);

}  // namespace vh
