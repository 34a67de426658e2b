// TEMPORARY: the least of the C library that the core and the first guest programs need, until
// the C library (runtime/libc/) provides these itself and this module goes: the process exit,
// the host standard-error writer, and the guest functions _exit, _puts and _write.
#pragma once
#include <span>
#include <string_view>

#include "runtime/abi/host_fn.h"

namespace vh {

// Ends the process with the status: runs the exit handlers newest first, flushes the host's
// standard output and ends the process (env_end_process). Never returns.
[[noreturn]] void libc_exit_process(Environment& env, int32_t status);
// Writes the bytes whole to the host's standard error; write errors are ignored.
void libc_write_host_stderr(std::string_view bytes);

// _exit, _puts and _write (descriptors 1 and 2 only).
std::span<const HostFunctionEntry> bootstrap_libc_functions();

}  // namespace vh
