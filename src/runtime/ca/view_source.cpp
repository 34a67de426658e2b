#include "runtime/ca/view_source.h"

#include "runtime/core/env.h"

namespace vh {

CaViewSource& ca_view_source(Environment& env) { return env_state<CaViewSource>(env); }

}  // namespace vh
