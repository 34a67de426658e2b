#include "objc_test_env.h"

#include "common/panic.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/mod.h"
#include "runtime/libc/stdio.h"
#include "runtime/objc/objc_env.h"

namespace vh {

Cpu& env_cpu(Environment& env) { return *env.cpu; }
StaticDataRegion& env_static_data(Environment& env) { return env.static_data; }
GuestHeap& env_heap(Environment& env) { return env.heap; }
ObjcRuntime& objc_runtime(Environment& env) { return env.objc; }
FoundationState& env_foundation(Environment& env) { return env.foundation; }
CollectionsState& env_collections(Environment& env) { return env.collections; }
FoundationServicesState& env_foundation_services(Environment& env) { return env.services; }
PendingGuestFrees& env_pending_guest_frees(Environment& env) { return env.pending_frees; }
const MachOImage& env_app_image(Environment& env) { return env.image; }
bool env_trace_enabled(Environment& env) { return env.trace; }
bool env_stats_enabled(Environment&) { return false; }
void env_write_trace(Environment& env, std::string_view text) { env.trace_output += text; }
bool env_on_secondary_thread(Environment& env) { return env.secondary_thread; }
GuestAddr env_start_envp(Environment&) { return 0; }  // no process start block here
std::vector<GuestAddr>& env_nested_calls(Environment& env) { return env.nested_calls; }

uint32_t dyld_register_host_trampoline(Environment& env, std::string_view name, HostFn function, HostCallKind) {
  return dyld_register_host_trampoline(env, name, function);
}

uint32_t dyld_register_host_trampoline(Environment& env, std::string_view name, HostFn function) {
  uint32_t i = uint32_t(env.trampolines.size());
  GuestAddr at = kTrampolineBase + 8 * i;
  env.mem().write_u32(at, 0xEF000000 | i);  // SVC #i
  env.mem().write_u32(at + 4, 0xE12FFF1E);  // BX LR
  env.cpu->mark_executable(at, 8);
  env.trampolines.push_back({std::string(name), function});
  return i;
}

std::optional<GuestAddr> dyld_lookup_symbol(Environment&, std::string_view) { return std::nullopt; }
std::variant<GuestAddr, std::string> dyld_resolve_symbol(Environment&, std::string_view name) {
  return "no symbol " + std::string(name);
}

bool env_host_call_is_leaf(Environment&, uint32_t) { return false; }
void env_require_full_dispatch(Environment&) {}
bool env_defer_to_full_dispatch(Environment&) { return false; }

void env_dispatch_host_call(Environment& env, uint32_t index) { env.trampolines.at(index).fn(env); }

void env_run_until_return(Environment& env) {
  for (;;) {
    CpuRunResult r = env.cpu->run_unbounded();
    if (auto* e = std::get_if<CpuError>(&r)) panic("cpu error: " + e->text);
    uint32_t n = std::get<CpuSvc>(r).number;
    if (n == 0) return;
    env_dispatch_host_call(env, n);
  }
}

uint64_t env_call_guest(Environment& env, GuestAddr target, std::span<const uint32_t> args) {
  Cpu& cpu = *env.cpu;
  CpuContext saved = cpu.save_context();
  uint32_t stacked = args.size() > 4 ? uint32_t(args.size() - 4) : 0;
  GuestAddr sp = ((saved.sp - 4 * stacked) & ~7u) - 64;
  for (size_t i = 0; i < args.size() && i < 4; i++) cpu.set_reg(unsigned(i), args[i]);
  for (uint32_t k = 0; k < stacked; k++) env.mem().write_u32(sp + 4 * k, args[4 + k]);
  cpu.set_sp(sp);
  cpu.set_lr(kTrampolineBase);
  cpu.set_pc(target);
  env.nested_calls.push_back(saved.sp);
  env_run_until_return(env);
  env.nested_calls.pop_back();
  uint64_t result = cpu.get_reg(0) | (uint64_t(cpu.get_reg(1)) << 32);
  cpu.restore_context(saved);
  return result;
}

// The exception unwinder's needs of the C library: its chain head.
LibcState& env_libc(Environment& env) { return env.libc; }
CxxRuntimeState& env_cxx(Environment& env) { return env.cxx; }

// The rest of the C library's needs, reached through the format engine behind raise:format:.
GuestFileSystem& env_fs(Environment& env) { return env.fs; }
GuestAddr env_app_header(Environment&) { return 0; }
double env_monotonic_seconds(Environment&) { return 0; }
bool env_ipad(Environment&) { return false; }
void env_end_process(Environment&, uint32_t status) { panic("process ended with status " + std::to_string(status)); }

void env_guest_crash(Environment&, std::string_view message) { panic("guest crash: " + std::string(message)); }

}  // namespace vh
