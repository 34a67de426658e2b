// The C library's frame: errno, process exit with its handlers, abort and assertions, the stack
// protector, setjmp and longjmp, the SjLj registration routines (guest code the system builds)
// and the resume into the Objective-C runtime's unwinder, and the image-add callback.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// Darwin error numbers that the C library stores in errno.
inline constexpr uint32_t kEperm = 1, kEnoent = 2, kEio = 5, kEbadf = 9, kEnomem = 12, kEacces = 13,
                          kEfault = 14, kEexist = 17, kEnotdir = 20, kEisdir = 21, kEinval = 22, kEspipe = 29,
                          kErofs = 30, kErange = 34;

// The address of the errno cell, made on first use; the same for every thread.
GuestAddr libc_errno_cell(Environment& env);
void libc_set_errno(Environment& env, uint32_t value);
uint32_t libc_errno(Environment& env);

// Runs the exit handlers (newest first, each once), flushes standard output and ends the process.
[[noreturn]] void libc_exit_process(Environment& env, uint32_t status);

// Fills the C library's entries of the core's hooks (core/hooks.h): the process's exit, and the
// exchange of errno and the SjLj chain head at each thread change.
void libc_install_core_hooks(Environment& env);
// The cell of the SjLj chain head: the newest function context the guest's registration
// routines put on the running thread's chain; made on first use.
GuestAddr libc_sjlj_head_cell(Environment& env);
// Fills the C library's entry of the Objective-C runtime's hooks (objc/runtime_hooks.h): the
// chain head the unwinder walks (libc/catalog.cpp, apart from the modules the C library's tests
// link).
void libc_install_objc_hooks(Environment& env);

// Thumb instructions (a NOP added to an odd count) and one literal word after them, at a fresh
// 16-byte boundary of the static data region; returns the address with bit 0 set.
GuestAddr libc_build_code_blob(Environment& env, std::span<const uint16_t> instructions, uint32_t literal);

std::span<const HostFunctionEntry> libc_process_control_functions();
std::span<const DataSymbolEntry> libc_process_control_data_symbols();

}  // namespace vh
