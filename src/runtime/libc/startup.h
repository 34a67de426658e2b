// The process's start-up globals: _NSGetArgc, _NSGetArgv, _NSGetEnviron with environ,
// _NSGetProgname with setprogname, and putenv.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// Points the environ cell at the start environment once the process start has written it (the
// cell is made when the app's imports are bound, before that).
void libc_start_environment(Environment& env);

std::span<const HostFunctionEntry> libc_startup_functions();
std::span<const DataSymbolEntry> libc_startup_data_symbols();

}  // namespace vh
