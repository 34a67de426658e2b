// The BSD err and warn family, with its exit hook and output stream, and the texts of signals
// (psignal, strsignal, sys_siglist), of errors (sys_errlist, sys_nerr) and of file modes
// (strmode).
#pragma once
#include <span>
#include <string_view>

#include "runtime/abi/host_fn.h"

namespace vh {

// "<program>: " + text + a newline on the err family's stream (err_set_file; standard error).
void libc_warn_text(Environment& env, std::string_view text);

std::span<const HostFunctionEntry> libc_err_functions();
std::span<const DataSymbolEntry> libc_err_data_symbols();

}  // namespace vh
