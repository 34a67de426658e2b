// The C++ ABI's array helpers (__cxa_vec_*): construction, copy, destruction and the new and
// delete of arrays with a count cookie, running the element's guest constructor and destructor
// and undoing what was built when one of them throws.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> cxx_vec_functions();

}  // namespace vh
