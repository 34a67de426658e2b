// The thread the emulation runs on. Host code calling guest code that calls host code again
// nests host frames, up to kMaxNestedGuestCalls levels (runtime/core/run_loop.h); the default
// 8 MiB stack of the process's first thread holds a few thousand, so `run` builds and runs the
// process on a thread whose stack holds the whole limit. The pages are reserved, not committed:
// resident memory grows only with the depth actually reached.
#pragma once
#include <cstddef>
#include <functional>

namespace vh {

// Measured: a nesting level through qsort (its dispatch, the comparator's env_call_guest, the run
// loop and the engine's own frames) takes 1.3 KiB of host stack in the release build, 21 MiB at
// the limit. The stack allows 16 KiB per level, room for unoptimised and sanitizer builds and for
// host functions with bigger frames, and 1 MiB for what runs below the first level.
inline constexpr size_t kEmulationStackBytes = (size_t(16384) * 16 + 1024) * 1024;

// Runs body on a new thread with that stack and waits for it; an exception body throws is
// thrown again on the calling thread.
void cli_run_on_emulation_thread(const std::function<void()>& body);

}  // namespace vh
