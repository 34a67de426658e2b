#include "runtime/modules.h"

#include "runtime/bootstrap_libc.h"
#include "runtime/guestcode/guest_code.h"
#include "runtime/libc/memory.h"

namespace vh {

namespace {

// One line per module.
constexpr ModuleTables kModules[] = {
    {"guestcode/float_routines", nullptr, &guestcode_float_symbols},
    {"libc/memory", &libc_memory_functions, nullptr},
    {"bootstrap_libc", &bootstrap_libc_functions, nullptr},  // temporary, until libc/ has these
};

}  // namespace

std::span<const ModuleTables> runtime_module_tables() { return kModules; }

}  // namespace vh
