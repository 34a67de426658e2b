// glob and globfree over the guest file system: only the folders guest paths map to (the app
// folder, the sandbox) are listed, so a pattern finds nothing outside them. wordexp and wordfree:
// the shell's expansions of words (tilde, parameters, field splitting, pathnames through glob's
// walk), never running a command.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_glob_functions();

}  // namespace vh
