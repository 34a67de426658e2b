// The C++ runtime's state in the Environment, made on first use.
#include "runtime/cxx/state.h"

#include "runtime/core/env.h"

namespace vh {

CxxRuntimeState& env_cxx(Environment& env) { return env_state<CxxRuntimeState>(env); }

}  // namespace vh
