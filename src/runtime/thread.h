// Guest threads as the core's run loop sees them: the records of the secondary guest threads and
// the scheduler turn the run loop gives them. The scheduler fills these in.
#pragma once
#include <cstdint>

#include "cpu/cpu.h"

namespace vh {

struct Environment;

// One secondary guest thread.
struct GuestThread {
  uint32_t id = 0;  // from 1; 0 names the main thread
  CpuContext context;
  bool finished = false;
};

// One scheduler turn: each runnable secondary thread runs for at most one slice.
void sched_run_threads(Environment& env);

}  // namespace vh
