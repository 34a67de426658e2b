// The dynamic loader as the app sees it: one image, dlopen handles for system libraries, symbol
// lookup through the linker, dladdr and backtraces named by the app's own symbols, and the lazy
// binder, which the guest never reaches since every lazy pointer is bound at load time.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// The return addresses of the calling guest frames, innermost first (the link register, then the
// frame chain through r7), at most max of them.
std::vector<uint32_t> libc_return_addresses(Environment& env, size_t max);
// One line per address as backtrace_symbols writes it: index, image, address, symbol + offset.
std::vector<std::string> libc_symbolised_frames(Environment& env, std::span<const uint32_t> addresses,
                                                size_t first_index = 0);

std::span<const HostFunctionEntry> libc_dl_functions();

}  // namespace vh
