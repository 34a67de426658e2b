#include "runtime/libc/process_control.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/state.h"
#include "runtime/libc/thread_cells.h"
#include "runtime/libc/stdio.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/objc/unwind.h"

namespace vh {

GuestAddr libc_errno_cell(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.errno_cell) st.errno_cell = mem_static_alloc(env, 4);
  return st.errno_cell;
}

void libc_set_errno(Environment& env, uint32_t value) { env_cpu(env).memory().write_u32(libc_errno_cell(env), value); }
uint32_t libc_errno(Environment& env) { return env_cpu(env).memory().read_u32(libc_errno_cell(env)); }

void libc_exit_process(Environment& env, uint32_t status) {
  LibcState& st = env_libc(env);
  while (!st.exit_handlers.empty()) {
    auto [function, argument, image] = st.exit_handlers.back();
    st.exit_handlers.pop_back();
    const uint32_t args[] = {argument};
    env_call_guest(env, function, args);
  }
  libc_flush_host_stdout();
  env_end_process(env, status);
}

GuestAddr libc_sjlj_head_cell(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.sjlj_head_cell) st.sjlj_head_cell = mem_static_alloc(env, 4);
  return st.sjlj_head_cell;
}

GuestAddr libc_build_code_blob(Environment& env, std::span<const uint16_t> instructions, uint32_t literal) {
  std::vector<uint16_t> half(instructions.begin(), instructions.end());
  if (half.size() % 2) half.push_back(0xBF00);
  half.push_back(uint16_t(literal));
  half.push_back(uint16_t(literal >> 16));
  GuestSize size = GuestSize(2 * half.size());
  GuestAddr start = mem_static_alloc_read_only(env, size + 4);
  Cpu& cpu = env_cpu(env);
  for (size_t i = 0; i < half.size(); i++) cpu.system_memory().write_u16(GuestAddr(start + 2 * i), half[i]);
  cpu.mark_executable(start, size);
  cpu.invalidate_code(start, size);
  return start + 1;
}

namespace {

void swap_thread_cells(Environment& env, ThreadCells& cells) {
  GuestMemory& mem = env.mem();
  LibcState& libc = env_libc(env);
  // The cells exist before the first exchange, so both directions see the same addresses.
  if (!libc.sjlj_head_cell) libc.sjlj_head_cell = mem_static_alloc(env, 4);
  if (!libc.errno_cell) libc.errno_cell = mem_static_alloc(env, 4);
  LibcThreadCells& parked = cells.get<LibcThreadCells>();
  uint32_t sjlj = mem.read_u32(libc.sjlj_head_cell);
  mem.write_u32(libc.sjlj_head_cell, parked.sjlj_head);
  parked.sjlj_head = sjlj;
  uint32_t err = mem.read_u32(libc.errno_cell);
  mem.write_u32(libc.errno_cell, parked.errno_value);
  parked.errno_value = err;
}

}  // namespace

void libc_install_core_hooks(Environment& env) {
  env.hooks.exit_process = &libc_exit_process;
  env.hooks.swap_thread_cells.push_back(&swap_thread_cells);
}

namespace {

GuestAddr libc_error(Environment& env) { return libc_errno_cell(env); }

void libc_exit(Environment& env, uint32_t status) { libc_exit_process(env, status); }
// _Exit ends the process at once: no exit handlers run.
void libc_quick_exit(Environment& env, uint32_t status) { env_end_process(env, status); }

void libc_abort(Environment& env) { env_guest_crash(env, "abort() called"); }

void libc_assert_rtn(Environment& env, GuestAddr function, GuestAddr file, uint32_t line, GuestAddr expression) {
  const GuestMemory& mem = env_cpu(env).memory();
  std::string fn = function ? mem.read_cstring(function) : "";
  env_guest_crash(env, "Assertion failed: (" + mem.read_cstring(expression) + "), function " + fn + ", file " +
                           mem.read_cstring(file) + ", line " + std::to_string(line) + ".");
}

void libc_stack_chk_fail(Environment& env) { env_guest_crash(env, "stack buffer overflow detected (__stack_chk_fail)"); }

int32_t libc_cxa_atexit(Environment& env, GuestAddr function, uint32_t argument, GuestAddr image) {
  env_libc(env).exit_handlers.push_back({function, argument, image});
  return 0;
}

int32_t libc_atexit(Environment& env, GuestAddr function) {
  env_libc(env).exit_handlers.push_back({function, 0, 0});
  return 0;
}

// __cxa_finalize: the handlers registered for the image (every handler for 0) run newest first
// and leave the list, so each runs once; a handler may register or finalize others meanwhile.
void libc_cxa_finalize(Environment& env, GuestAddr image) {
  for (;;) {
    auto& handlers = env_libc(env).exit_handlers;
    auto it = std::find_if(handlers.rbegin(), handlers.rend(),
                           [&](const LibcState::ExitHandler& h) { return image == 0 || h.image == image; });
    if (it == handlers.rend()) return;
    LibcState::ExitHandler h = *it;
    handlers.erase(std::next(it).base());
    env_call_guest(env, h.function, {h.argument});
  }
}

// jmp_buf: r4-r11, SP, LR, then D8-D15 from offset 40.
int32_t libc_setjmp(Environment& env, GuestAddr buffer) {
  Cpu& cpu = env_cpu(env);
  const GuestMemory& mem = cpu.memory();
  for (unsigned r = 4; r <= 11; r++) mem.write_u32(buffer + 4 * (r - 4), cpu.get_reg(r));
  mem.write_u32(buffer + 32, cpu.get_sp());
  mem.write_u32(buffer + 36, cpu.get_lr());
  for (unsigned d = 8; d <= 15; d++) mem.write_u64(buffer + 40 + 8 * (d - 8), cpu.get_d(d));
  return 0;
}

// The registers come back from the buffer and the call returns through its trampoline to the
// saved LR, as a second return of setjmp. A target frame outside the innermost guest call made
// by host code (a qsort comparator, a block, a callback jumping back to where the app called the
// host function) lies below host frames: those are left as a guest exception leaves them
// (GuestUnwindSignal), and the dispatch of the host function that the target's code called stops
// the unwinding and goes on in the guest there. The abandoned host calls never resume.
void libc_longjmp(Environment& env, GuestAddr buffer, uint32_t value) {
  Cpu& cpu = env_cpu(env);
  const GuestMemory& mem = cpu.memory();
  CpuContext ctx = cpu.save_context();
  for (unsigned r = 4; r <= 11; r++) ctx.r[r] = mem.read_u32(buffer + 4 * (r - 4));
  ctx.sp = mem.read_u32(buffer + 32);
  ctx.lr = mem.read_u32(buffer + 36);
  for (unsigned d = 8; d <= 15; d++) ctx.d[d] = mem.read_u64(buffer + 40 + 8 * (d - 8));
  ctx.r[0] = value ? value : 1;
  cpu.restore_context(ctx);
  // Frames at or above the SP a guest call began with belong to the code outside that call.
  if (!env.nested_calls.empty() && ctx.sp >= env.nested_calls.back()) throw GuestUnwindSignal{ctx.sp, true};
}

void libc_dyld_register_func_for_add_image(Environment& env, GuestAddr callback) {
  const uint32_t args[] = {env_app_header(env), 0};
  env_call_guest(env, callback, args);
}

// The SjLj unwinder's resume after a cleanup landing pad: the exception goes on to its handler.
void libc_unwind_sjlj_resume(Environment& env, GuestAddr header) { unwind_raise(env, header); }

// _Unwind_DeleteException: the exception's own cleanup (the word after its 64-bit class), called
// with _URC_FOREIGN_EXCEPTION_CAUGHT (1) and the exception, as the unwinder's interface says.
void libc_unwind_delete_exception(Environment& env, GuestAddr exception) {
  if (exception == 0) return;
  if (GuestAddr cleanup = env_memory(env).read_u32(exception + 8)) env_call_guest(env, cleanup, {1, exception});
}

// The unwinder's context accessors a personality routine calls: the context is the SjLj function
// context itself. Its "IP" is one past the call-site index (the value the routine puts back with
// _Unwind_SetIP selects the landing pad); its four data words are the registers _Unwind_SetGR
// sets (any other number is ignored); a SjLj frame has no region start.
uint32_t libc_unwind_get_ip(Environment& env, GuestAddr context) {
  return env_memory(env).read_u32(context + kFcCallSite) + 1;
}
void libc_unwind_set_ip(Environment& env, GuestAddr context, uint32_t ip) {
  env_memory(env).write_u32(context + kFcCallSite, ip - 1);
}
void libc_unwind_set_gr(Environment& env, GuestAddr context, int32_t index, uint32_t value) {
  if (index >= 0 && uint32_t(index) < kFcDataWords) env_memory(env).write_u32(context + kFcData0 + 4 * index, value);
}
GuestAddr libc_unwind_get_lsda(Environment& env, GuestAddr context) {
  return env_memory(env).read_u32(context + kFcLsda);
}
uint32_t libc_unwind_get_region_start(Environment&, GuestAddr) { return 0; }

// _Unwind_SjLj_RaiseException: the app's own exception record goes to its handler through both
// phases, or, when no frame takes it, the call returns _URC_END_OF_STACK (5) with nothing changed.
uint32_t libc_unwind_sjlj_raise_exception(Environment& env, GuestAddr exception) {
  if (!unwind_raise_if_handled(env, exception)) return 5;
  return 0;
}

// register: r1 = H; r2 = [r1]; [r0] = r2; [r1] = r0; return.
constexpr uint16_t kSjljRegister[] = {0x4902, 0x680A, 0x6002, 0x6008, 0x4770};
// unregister: r1 = [r0]; r2 = H; [r2] = r1; return.
constexpr uint16_t kSjljUnregister[] = {0x6801, 0x4A01, 0x6011, 0x4770};

GuestAddr build_sjlj_register(Environment& env) { return libc_build_code_blob(env, kSjljRegister, libc_sjlj_head_cell(env)); }
GuestAddr build_sjlj_unregister(Environment& env) {
  return libc_build_code_blob(env, kSjljUnregister, libc_sjlj_head_cell(env));
}

GuestAddr build_stack_chk_guard(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.stack_guard) {
    st.stack_guard = mem_static_alloc(env, 4);
    env_cpu(env).memory().write_u32(st.stack_guard, 0x5A3C96E1);
  }
  return st.stack_guard;
}

constexpr HostFunctionEntry kModTable[] = {
    {"___error", host_fn<&libc_error>, HostCallKind::leaf},
    {"_exit", host_fn<&libc_exit>},
    {"__exit", host_fn<&libc_exit>},
    {"__Exit", host_fn<&libc_quick_exit>},
    {"_abort", host_fn<&libc_abort>},
    {"___assert_rtn", host_fn<&libc_assert_rtn>},
    {"___stack_chk_fail", host_fn<&libc_stack_chk_fail>},
    {"___cxa_atexit", host_fn<&libc_cxa_atexit>},
    {"_atexit", host_fn<&libc_atexit>},
    {"___cxa_finalize", host_fn<&libc_cxa_finalize>},
    {"_setjmp", host_fn<&libc_setjmp>, HostCallKind::leaf},
    {"__setjmp", host_fn<&libc_setjmp>, HostCallKind::leaf},
    {"_sigsetjmp", host_fn<&libc_setjmp>, HostCallKind::leaf},
    {"_longjmp", host_fn<&libc_longjmp>, HostCallKind::leaf},
    {"__longjmp", host_fn<&libc_longjmp>, HostCallKind::leaf},
    {"_siglongjmp", host_fn<&libc_longjmp>, HostCallKind::leaf},
    {"__dyld_register_func_for_add_image", host_fn<&libc_dyld_register_func_for_add_image>},
    {"__dyld_register_func_for_remove_image", &host_stub_nothing},
    {"__Unwind_SjLj_Resume", host_fn<&libc_unwind_sjlj_resume>},
    {"__Unwind_SjLj_Resume_or_Rethrow", host_fn<&libc_unwind_sjlj_resume>},
    {"__Unwind_DeleteException", host_fn<&libc_unwind_delete_exception>},
    {"__Unwind_SjLj_RaiseException", host_fn<&libc_unwind_sjlj_raise_exception>},
    {"__Unwind_GetIP", host_fn<&libc_unwind_get_ip>},
    {"__Unwind_SetIP", host_fn<&libc_unwind_set_ip>},
    {"__Unwind_SetGR", host_fn<&libc_unwind_set_gr>},
    {"__Unwind_GetLanguageSpecificData", host_fn<&libc_unwind_get_lsda>},
    {"__Unwind_GetRegionStart", host_fn<&libc_unwind_get_region_start>},
};

constexpr DataSymbolEntry kModData[] = {
    {"__Unwind_SjLj_Register", &build_sjlj_register},
    {"__Unwind_SjLj_Unregister", &build_sjlj_unregister},
    {"___stack_chk_guard", &build_stack_chk_guard},
};

}  // namespace

std::span<const HostFunctionEntry> libc_process_control_functions() { return kModTable; }
std::span<const DataSymbolEntry> libc_process_control_data_symbols() { return kModData; }

}  // namespace vh
