// The CPU time the calling thread has used, in seconds: a measure of work that a loaded machine
// does not stretch the way it stretches the wall clock (a descheduled thread uses none).
#pragma once
#include <time.h>

namespace vh::test {

inline double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace vh::test
