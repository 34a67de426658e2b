// getopt, getopt_long and getopt_long_only over the app's argument vector, with their variables
// (optarg, opterr, optind, optopt, optreset: words of guest memory the app reads and sets), and
// getsubopt.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_getopt_functions();
std::span<const DataSymbolEntry> libc_getopt_data_symbols();

}  // namespace vh
