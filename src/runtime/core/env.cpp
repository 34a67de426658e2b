// The Environment's accessors of the core's parts (core/env_core.h and the narrow views of
// libc/libc_env.h and objc/objc_env.h). Each library defines the accessor of its own state beside
// it (env_libc in libc/state.cpp, objc_runtime in objc/runtime.cpp, ...), so a library links with
// the core alone.
#include "runtime/core/env.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "runtime/core/run_loop.h"

namespace vh {

Cpu& env_cpu(Environment& env) { return *env.cpu; }
GuestMemory& env_memory(Environment& env) { return env.cpu->memory(); }
GuestMemory& env_system_memory(Environment& env) { return env.cpu->system_memory(); }
StaticDataRegion& env_static_data(Environment& env) { return env.static_data; }
GuestCodeCache& env_guest_code(Environment& env) { return env.guest_code; }
GuestHeap& env_heap(Environment& env) { return env.heap; }
GuestFileSystem& env_fs(Environment& env) { return env.fs; }
PendingGuestFrees& env_pending_guest_frees(Environment& env) { return env.pending_frees; }
bool env_trace_enabled(Environment& env) { return env.options.trace; }
bool env_stats_enabled(Environment& env) { return env.options.stats; }
bool env_plain_engine(Environment& env) { return env.options.plain_engine; }

bool env_plain_engine_requested() {
  const char* v = std::getenv("VORNHAVEN_PLAIN_ENGINE");
  return v && *v && std::string_view(v) != "0";
}
const MachOImage& env_app_image(Environment& env) { return env.linker.image; }
bool env_on_secondary_thread(Environment& env) { return env.current_thread.has_value(); }
bool env_yield_requested(Environment& env) { return env.sched.yield_requested; }
std::vector<GuestAddr>& env_nested_calls(Environment& env) { return env.nested_calls; }
GuestAddr env_start_envp(Environment& env) { return env.guest_environ; }
bool env_ipad(Environment& env) { return env.ipad; }

void host_write_stderr(std::string_view bytes) {
  // The one lock of the host's standard error: trace lines, reports and the guest's own stderr
  // never interleave inside a line.
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

void env_write_trace(Environment&, std::string_view text) { host_write_stderr(text); }

GuestAddr env_app_header(Environment& env) {
  const MachOSegment* text = env.linker.image.find_segment("__TEXT");
  return text ? GuestAddr(text->vmaddr) : kGuestLowLimit;
}

std::string env_app_display_name(Environment& env) {
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
    if (auto v = bundle_info_string(env.bundle, key); v && !v->empty()) return *v;
  return env.fs.executable_name;
}

double env_monotonic_seconds(Environment& env) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - env.start_instant).count();
}

void env_end_process(Environment&, uint32_t status) { throw GuestProcessExit{int(status)}; }

}  // namespace vh
