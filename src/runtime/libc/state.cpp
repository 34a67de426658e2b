// The C library's state in the Environment, made on first use.
#include "runtime/libc/state.h"

#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"

namespace vh {

LibcState& env_libc(Environment& env) { return env_state<LibcState>(env); }

}  // namespace vh
