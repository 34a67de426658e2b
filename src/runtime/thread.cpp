#include "runtime/thread.h"

#include "runtime/env.h"

namespace vh {

void sched_run_threads(Environment& env) {
  // No secondary thread can exist until the guest can create one; the turn has nothing to run.
  (void)env;
}

}  // namespace vh
