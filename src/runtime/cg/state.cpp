// Core Graphics' state in the Environment, made on first use.
#include "runtime/cg/state.h"

#include "runtime/core/env.h"

namespace vh {

CgState& env_cg(Environment& env) { return env_state<CgState>(env); }

}  // namespace vh
