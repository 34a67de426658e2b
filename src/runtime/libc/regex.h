// POSIX regular expressions (regcomp, regexec, regerror, regfree), basic and extended, through the
// host's POSIX matcher; the guest's regex_t holds the count of subexpressions and the host keeps
// the compiled form under its address.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_regex_functions();

}  // namespace vh
